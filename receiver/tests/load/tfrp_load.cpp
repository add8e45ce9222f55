// Load generator and machine probe for tools/bench-receiver.sh (not a test).
//
//   tfrp-load send --port P --senders N --seconds S [--tag T] [--threads K]
//       N senders at once, each one whole session after another (log on,
//       one distinct record, BYE, each waiting for its answer, as the
//       sender does) for S seconds; sender i connects from 127.1.x.y of its
//       own, so the senders count as different addresses. Prints one JSON
//       line: sessions, acknowledged, failures, seconds, ACK latency
//       (connect to ACK) p50/p99/max in ms.
//   tfrp-load fdatasync --file F --seconds S
//       4 KiB appended and fdatasync'd, again and again: syncs per second.
//   tfrp-load sqlite --db F --seconds S [--batch B]
//       rows of the registration table's width inserted with a prepared
//       statement, B per transaction, WAL and full sync: rows per second.
#include "sample_record.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <asio.hpp>

#include "protocol/tfrp_text.h"

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;

// Reads the arguments in pairs from index 2, after the program and mode names, and cuts the two
// leading dashes from each name: "--port 7531" becomes o["port"] = "7531". A last name without a
// value is dropped, and a name given twice keeps its later value. Nothing here checks names; one
// that no mode asks for has no effect.
std::map<std::string, std::string> Options(int argc, char** argv) {
    std::map<std::string, std::string> o;
    for (int i = 2; i + 1 < argc; i += 2) {
        o[std::string(argv[i]).substr(2)] = argv[i + 1];
    }
    return o;
}

// Hands back text even for numbers. The mode that asks converts it with stoi or stod, which throw
// on text that is not a number, so the fallbacks must be numeric text where a number is wanted.
std::string Get(const std::map<std::string, std::string>& o, const char* name, const char* fallback) {
    auto it = o.find(name);
    return it == o.end() ? fallback : it->second;
}

// Shared by the senders of every thread, so each change is made under the mutex. A session that
// ends well adds one to sessions and one entry to ackMs, so those two agree in number; a failed
// one only touches failures and failed. Send reads them without the lock, after the threads have
// been joined.
struct Totals {
    std::mutex mutex;
    std::vector<double> ackMs;
    long sessions = 0;
    long failures = 0;
    std::map<std::string, long> failed;  // by first answer words
};

// One sender: sessions one after another until the deadline.
class Sender : public std::enable_shared_from_this<Sender> {
public:
    // Keeps a reference to the shared totals and to the context inside the socket, so both must
    // outlive the sender. The object must be owned by a shared_ptr before Post is called, since
    // shared_from_this needs one.
    Sender(asio::io_context& io, tcp::endpoint receiverAt, asio::ip::address fromAddress,
           std::string senderTag, Clock::time_point deadline, Totals& shared)
        : socket(io),
          target(receiverAt),
          source(fromAddress),
          tag(std::move(senderTag)),
          end(deadline),
          totals(shared) {}

    // Queues the first session instead of starting it here, so that every step runs on the
    // context's own thread. Queued before run() starts, it also gives the context work; without
    // any, run() would return at once.
    void Post() {
        auto self = shared_from_this();
        asio::post(socket.get_executor(), [self] { self->Next(); });
    }

    void Next() {
        // The deadline is looked at only between sessions: one begun just before it is carried
        // through. Returning here queues nothing more, and once all senders of a context have done
        // so its run() returns.
        if (Clock::now() >= end) {
            return;
        }
        ++count;
        start = Clock::now();
        // Bytes left from a failed session would otherwise be read as the first answer of this
        // one.
        buffer.clear();
        asio::error_code ec;
        socket.open(tcp::v4(), ec);
        // Without this, Nagle's algorithm could hold back a small write until earlier data is
        // acknowledged, and that wait would be counted as the receiver's latency.
        socket.set_option(tcp::no_delay(true), ec);
        // The port is chosen at connect, for the whole address pair: far
        // quicker than bind's search among the ports of closed sessions.
        int one = 1;
        ::setsockopt(socket.native_handle(), IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
        socket.bind(tcp::endpoint(source, 0), ec);
        auto self = shared_from_this();
        // Each step starts the next from its completion handler: connect, log on, record, BYE. The
        // handlers hold self, which keeps the sender and its buffers alive while an operation is
        // pending. Any branch that does not go on must end in Fail or Done exactly once, or this
        // sender would stop early or run two sessions on one socket.
        socket.async_connect(target, [self](const asio::error_code& e) {
            if (e) {
                return self->Fail("connect: " + e.message());
            }
            self->Ask("TFRP 1 DMO\r\n", [self](const std::string& hello) {
                if (hello.compare(0, 3, "OK ") != 0) {
                    return self->Fail(hello);
                }
                // The running number makes each record of this sender distinct: with tag "load3",
                // the seventh session sends "load3-7". Failed sessions use up a number too.
                std::string record = SampleRecord(self->tag + "-" + std::to_string(self->count));
                char line[TFRP_LINE_MAX + 1];
                size_t n = TfrpComposeRecord(line, sizeof line, static_cast<uint32_t>(record.size()),
                                             TfrpCrc32(0, record.data(), record.size()));
                // The line with the size and CRC goes out in one write with the record it
                // announces, so a single answer is awaited for both.
                self->Ask(std::string(line, n) + record, [self](const std::string& ack) {
                    if (ack.compare(0, 4, "ACK ") != 0) {
                        return self->Fail(ack);
                    }
                    // Taken before BYE is sent, so the figure covers connecting, logging on and
                    // the record, but not the goodbye. It is entered in the totals only once BYE
                    // has been answered; a session that breaks after its ACK counts as a failure
                    // and leaves no latency.
                    double ms = std::chrono::duration<double, std::milli>(Clock::now() - self->start).count();
                    self->Ask("BYE\r\n", [self, ms](const std::string&) {
                        {
                            std::lock_guard<std::mutex> lock(self->totals.mutex);
                            ++self->totals.sessions;
                            self->totals.ackMs.push_back(ms);
                        }
                        self->Done();
                    });
                });
            });
        });
    }

private:
    // Sends one message and passes the answer line to then. Only one exchange may be under way at
    // a time, because out and buffer are shared by them all.
    template <typename Then>
    void Ask(const std::string& message, Then then) {
        // asio::buffer only points at the bytes, so the message is copied into a member that lives
        // until the write completes.
        out = message;
        auto self = shared_from_this();
        asio::async_write(socket, asio::buffer(out), [self, then](const asio::error_code& e, size_t) {
            if (e) {
                return self->Fail("write: " + e.message());
            }
            self->ReadLine(then);
        });
    }

    // Waits for one whole line and calls then with its text, without the line ending.
    template <typename Then>
    void ReadLine(Then then) {
        auto self = shared_from_this();
        asio::async_read_until(socket, asio::dynamic_buffer(buffer), "\r\n",
                               [self, then](const asio::error_code& e, size_t n) {
                                   if (e) {
                                       return self->Fail("read: " + e.message());
                                   }
                                   // n counts up to and including the line ending, while the
                                   // buffer may already hold more. For "ACK 7\r\n" n is 7 and the
                                   // line is the first 5 characters; only those 7 bytes are
                                   // erased, so that anything behind them is kept for the next
                                   // read.
                                   std::string line = self->buffer.substr(0, n - 2);
                                   self->buffer.erase(0, n);
                                   then(line);
                               });
    }

    // Counts the failure under the first 40 characters of its reason, which groups like answers
    // and keeps the table's keys short, then goes on with a new session.
    void Fail(const std::string& why) {
        {
            std::lock_guard<std::mutex> lock(totals.mutex);
            ++totals.failures;
            ++totals.failed[why.substr(0, 40)];
        }
        Done();
    }

    // Closes the socket so that Next can open it again for a new connection. This does not deepen
    // the stack from session to session, since asio never runs the connect handler from inside
    // async_connect.
    void Done() {
        asio::error_code ignored;
        socket.close(ignored);
        Next();
    }

    tcp::socket socket;
    tcp::endpoint target;
    asio::ip::address source;
    std::string tag;
    Clock::time_point end, start;
    Totals& totals;
    long count = 0;
    std::string out, buffer;
};

double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) {
        return 0;
    }
    size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

int Send(const std::map<std::string, std::string>& o) {
    int senders = std::stoi(Get(o, "senders", "10"));
    double seconds = std::stod(Get(o, "seconds", "5"));
    int threads = std::stoi(Get(o, "threads", "4"));
    tcp::endpoint target(asio::ip::make_address("127.0.0.1"),
                         static_cast<unsigned short>(std::stoi(Get(o, "port", "7531"))));
    std::string tag = Get(o, "tag", "load");
    // One io_context per thread, each with its share of the senders, so that
    // no sender's steps hop between threads.
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    // Never more contexts than senders, so no thread is idle from the start: 4 threads and 2
    // senders give 2. At least one is made, which keeps the modulo below from dividing by zero.
    for (int i = 0; i < std::max(1, std::min(threads, senders)); ++i) {
        contexts.emplace_back(new asio::io_context(1));
    }
    Totals totals;
    Clock::time_point begin = Clock::now();
    // Counted in microseconds so that fractions of a second work: 2.5 gives 2500000.
    Clock::time_point end = begin + std::chrono::microseconds(static_cast<long>(seconds * 1e6));
    // Declared after contexts and totals, and so destroyed before them: the sockets must go before
    // their io_context does.
    std::vector<std::shared_ptr<Sender>> all;
    for (int i = 0; i < senders; ++i) {
        asio::ip::address_v4::bytes_type b = {
            {127, 1, static_cast<unsigned char>(i / 250), static_cast<unsigned char>(i % 250 + 1)}};
        all.push_back(std::make_shared<Sender>(*contexts[static_cast<size_t>(i) % contexts.size()], target,
                                               asio::ip::address_v4(b), tag + std::to_string(i), end,
                                               totals));
    }
    for (auto& s : all) {
        s->Post();
    }
    std::vector<std::thread> pool;
    for (auto& c : contexts) {
        asio::io_context* context = c.get();
        pool.emplace_back([context] { context->run(); });
    }
    for (auto& t : pool) {
        t.join();
    }
    // Measured after the join, not taken from --seconds, because the last sessions run past the
    // deadline and are counted in the rate.
    double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    std::vector<double>& ms = totals.ackMs;
    double p50 = Percentile(ms, 0.50), p99 = Percentile(ms, 0.99);
    double most = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    std::string failed;
    for (auto& f : totals.failed) {
        std::string key;
        for (char c : f.first) {
            // Quotes and backslashes would break the JSON string, so they are replaced rather than
            // escaped.
            key += c == '"' || c == '\\' ? '?' : c;
        }
        failed += (failed.empty() ? "" : ", ") + ("\"" + key + "\": " + std::to_string(f.second));
    }
    std::printf(
        "{\"sessions\": %ld, \"failures\": %ld, \"seconds\": %.3f, \"per_second\": %.1f, "
        "\"ack_p50_ms\": %.2f, \"ack_p99_ms\": %.2f, \"ack_max_ms\": %.2f, \"failed\": {%s}}\n",
        totals.sessions, totals.failures, elapsed, static_cast<double>(totals.sessions) / elapsed, p50, p99,
        most, failed.c_str());
    return 0;
}

// Each block makes the file longer, so fdatasync has to bring the new file size to disk as well as
// the data, as with a log that grows. A short write ends the probe like a failed one.
int Fdatasync(const std::map<std::string, std::string>& o) {
    std::string path = Get(o, "file", "sync.probe");
    double seconds = std::stod(Get(o, "seconds", "2"));
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        std::perror(path.c_str());
        return 1;
    }
    char block[4096];
    std::memset(block, 'x', sizeof block);
    long n = 0;
    Clock::time_point begin = Clock::now();
    Clock::time_point end = begin + std::chrono::microseconds(static_cast<long>(seconds * 1e6));
    while (Clock::now() < end) {
        if (::write(fd, block, sizeof block) != static_cast<ssize_t>(sizeof block) || ::fdatasync(fd) != 0) {
            std::perror("write");
            return 1;
        }
        ++n;
    }
    double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    ::close(fd);
    ::unlink(path.c_str());
    std::printf("{\"fdatasyncs\": %ld, \"seconds\": %.3f, \"per_second\": %.1f}\n", n, elapsed,
                static_cast<double>(n) / elapsed);
    return 0;
}

int Sqlite(const std::map<std::string, std::string>& o) {
    std::string path = Get(o, "db", "probe.db");
    double seconds = std::stod(Get(o, "seconds", "2"));
    int batch = std::stoi(Get(o, "batch", "1000"));
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    // The record and c0 to c38 make 40 bound values. The three strings grow in the same loop so
    // that columns and placeholders stay in step.
    std::string create = "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, record BLOB NOT NULL UNIQUE";
    std::string insert = "INSERT INTO t (record";
    std::string values = ") VALUES (?";
    for (int i = 0; i < 39; ++i) {
        create += ", c" + std::to_string(i) + " TEXT NOT NULL";
        insert += ", c" + std::to_string(i);
        values += ", ?";
    }
    insert += values + ")";
    // With WAL and FULL, SQLite syncs the log at every commit, so --batch decides how many rows
    // share one sync.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, insert.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    std::string base = SampleRecord("probe");
    long rows = 0;
    Clock::time_point begin = Clock::now();
    Clock::time_point end = begin + std::chrono::microseconds(static_cast<long>(seconds * 1e6));
    // Checked between transactions only; a batch once begun is finished and counted.
    while (Clock::now() < end) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < batch; ++i) {
            // The running row number keeps the records distinct, as the UNIQUE column demands.
            std::string record = base + std::to_string(rows);
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since record is gone after this pass.
            // The literal below lives as long as the program and can be bound as SQLITE_STATIC.
            sqlite3_bind_blob(stmt, 1, record.data(), static_cast<int>(record.size()), SQLITE_TRANSIENT);
            for (int c = 0; c < 39; ++c) {
                sqlite3_bind_text(stmt, 2 + c, "Lindqvist", -1, SQLITE_STATIC);
            }
            if (sqlite3_step(stmt) != SQLITE_DONE) {
                std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
                return 1;
            }
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(stmt);
            ++rows;
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
            return 1;
        }
    }
    double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    // sqlite3_close refuses while a statement is still open, so this comes first. Both come after
    // the clock was read and are not part of the rate.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    std::printf("{\"rows\": %ld, \"batch\": %d, \"seconds\": %.3f, \"per_second\": %.1f}\n", rows, batch,
                elapsed, static_cast<double>(rows) / elapsed);
    return 0;
}

}  // namespace

// Exit status 2 stands for a wrong mode, 1 for a probe that failed. Failed sessions of send do not
// change its status; they show in the JSON line only.
int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    std::map<std::string, std::string> o = Options(argc, argv);
    if (mode == "send") {
        return Send(o);
    }
    if (mode == "fdatasync") {
        return Fdatasync(o);
    }
    if (mode == "sqlite") {
        return Sqlite(o);
    }
    std::fprintf(stderr, "usage: tfrp-load send|fdatasync|sqlite [--name value]...\n");
    return 2;
}
