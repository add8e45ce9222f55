// Hostile peers on loopback: a crowd of idle and trickling connections from
// one address, and a flood of bad records, must neither keep a sound sender
// from another address waiting nor fill the disk with log lines.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "elapsed.h"
#include "running_receiver.h"
#include "sample_record.h"
#include "tfrp_client.h"

namespace {

// The receiver as it runs in service, on a free loopback port.
ServerOptions ServiceOptions() {
    ServerOptions options;
    options.host = "127.0.0.1";
    options.port = 0;
    options.threads = 2;
    return options;
}

// Connects from the address from, sends bytes and closes; returns how many
// bytes the system took before the receiver shut the line.
size_t Blast(unsigned short port, const char* from, const std::string& bytes) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in source = {};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &source.sin_addr);
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval limit = {2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    size_t sent = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0 &&
        ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0) {
        while (sent < bytes.size()) {
            ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    return sent;
}

std::string Repeat(const std::string& piece, size_t bytes) {
    std::string out;
    while (out.size() < bytes) {
        out += piece;
    }
    return out;
}

TEST(ReceiverHostile, FiveHundredIdleOrTricklingPeersDoNotDelayASoundSenderFromElsewhere) {
    Scratch scratch;
    RunningReceiver receiver(scratch);
    ASSERT_TRUE(receiver.Start(ServiceOptions()));
    std::vector<std::unique_ptr<TfrpClient>> crowd;
    for (int i = 0; i < 500; ++i) {
        crowd.emplace_back(new TfrpClient);
        ASSERT_TRUE(crowd.back()->Connect(receiver.Port(), "127.0.0.2")) << i;
    }
    // Every other one sends its log-on a byte at a time, slowly.
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        const std::string line = "TFRP 1 DMO\r\n";
        for (size_t b = 0; !done && b < line.size(); ++b) {
            for (size_t i = 0; i < crowd.size(); i += 2) {
                crowd[i]->Send(line.substr(b, 1));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    Clock::time_point start = Clock::now();
    std::string answer = DeliverRecord(receiver.Port(), "DMO", SampleRecord("-sound"));
    long waited = MillisecondsSince(start);
    done = true;
    trickle.join();
    EXPECT_EQ("ACK 1", answer);
    EXPECT_LT(waited, 1000) << "the sound sender waited behind the crowd";

    // All but the address's few sessions were told at once that it has too many.
    int busy = 0;
    for (auto& c : crowd) {
        if (c->ReadLine(50) == "ERR 429 too many sessions from your address") {
            ++busy;
        }
    }
    EXPECT_EQ(500 - ServiceOptions().perAddressSessions, busy);
    // Once the crowd has gone, the address is served again.
    crowd.clear();
    Clock::time_point retry = Clock::now();
    std::string again;
    while ((again = DeliverRecord(receiver.Port(), "DMO", SampleRecord("-later"))).compare(0, 7, "ERR 429") ==
               0 &&
           MillisecondsSince(retry) < 3000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ("ACK 2", again);
}

TEST(ReceiverHostile, TenMegabytesOfBadRecordsAddLittleToTheLog) {
    Scratch scratch;
    RunningReceiver receiver(scratch);
    ASSERT_TRUE(receiver.Start(ServiceOptions()));
    const size_t kFlood = 10 * 1024 * 1024;
    size_t sent = 0;
    // One session that pipelines bad checksums without end...
    sent += Blast(receiver.Port(), "127.0.0.2", "TFRP 1 DMO\r\n" + Repeat("RECORD 1 00000000\r\nA", 1 << 20));
    // ...then many short ones, each full of bad records and lines.
    std::string record = SampleRecord("-bad");
    std::string badSums = Repeat("RECORD " + std::to_string(record.size()) + " 00000000\r\n" + record, 4096);
    const std::string kinds[] = {"TFRP 1 DMO\r\n" + badSums, Repeat("GET / HTTP/1.1\r\n", 4096),
                                 "TFRP 1 DMO\r\n" + Repeat("RECORD 9999 00000000\r\n", 4096)};
    Clock::time_point start = Clock::now();
    size_t connections = 1;
    for (; sent < kFlood && MillisecondsSince(start) < 60000; ++connections) {
        sent += Blast(receiver.Port(), "127.0.0.2", kinds[connections % 3]);
    }
    ASSERT_GE(sent, kFlood);
    EXPECT_EQ("ACK 1", DeliverRecord(receiver.Port(), "DMO", SampleRecord("-sound")));
    receiver.Stop();
    std::string log = receiver.LogText();
    EXPECT_LT(log.size(), 100u * 1024) << log.substr(0, 2000);
    EXPECT_NE(std::string::npos, log.find("DMO refused ERR 411 checksum mismatch, too many resends\n"));
    // Every connection was heard and refused: its lines are in the log or
    // in the counts of suppressed ones.
    size_t lines = 0, suppressed = 0;
    for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = log.substr(at, end - at);
        size_t count = line.find(" 127.0.0.2: ");
        if (count != std::string::npos && line.find(" suppressed") != std::string::npos) {
            suppressed += std::stoul(line.substr(count + 12));
        } else if (line.find(" 127.0.0.2:") != std::string::npos) {
            ++lines;
        }
    }
    EXPECT_GT(suppressed, 0u) << "no count of the suppressed lines";
    EXPECT_GE(lines + suppressed, connections);
    EXPECT_NE(std::string::npos, log.find("DMO stored receipt 1\n")) << "what was stored is always logged";
}

}  // namespace
