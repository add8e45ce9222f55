// CTL3D32.DLL comes from the Windows system directory only. A planted copy
// beside the host program and another in its current directory are never
// loaded, whether or not the system directory has the library.
//
// The host here is a copy of this program, run from a folder that holds it,
// TALYFRM2.dll, the support library double and a planted CTL3D32.DLL, with
// its current directory in a second folder holding another planted copy. The
// copy observes what Tallyform_Show3D loaded and writes a report that the
// test then checks.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ctl3d_support.h"
#include "tallyform.h"

namespace {

const int SYSTEM_MARKER = 7;
const int PLANTED_MARKER = 99;
const char ReportVariable[] = "TALLYFORM_PLANTED_REPORT";

std::string ReportPathForThisCopy() {
    char path[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableA(ReportVariable, path, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::string() : std::string(path, length);
}

std::unique_ptr<SystemCtl3dSlot> slot;

// The system directory's slot is held by the test, never by the copy it runs.
class SystemSlotEnvironment : public testing::Environment {
public:
    void SetUp() override {
        if (ReportPathForThisCopy().empty()) {
            slot.reset(new SystemCtl3dSlot);
        }
    }
    void TearDown() override { slot.reset(); }
};

testing::Environment* const SystemSlotRegistration =
    testing::AddGlobalTestEnvironment(new SystemSlotEnvironment);

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

// What a library loaded under a name answers: its path and the marker its
// Ctl3dAutoSubclass returns; freed again at once.
std::string Probe(const char* name) {
    HMODULE module = LoadLibraryA(name);
    if (module == NULL) {
        return "(not loaded)";
    }
    typedef BOOL(WINAPI * AutoSubclassProc)(HINSTANCE);
    AutoSubclassProc autoSubclass =
        reinterpret_cast<AutoSubclassProc>(GetProcAddress(module, "Ctl3dAutoSubclass"));
    std::string answer =
        ModulePath(module) + " " + std::to_string(autoSubclass == NULL ? -1 : autoSubclass(NULL));
    FreeLibrary(module);
    return answer;
}

// Runs only inside the planted copy: observes and reports.
TEST(PlantedChild, ReportsWhatShow3DLoaded) {
    std::string reportPath = ReportPathForThisCopy();
    if (reportPath.empty()) {
        GTEST_SKIP() << "runs only as the host copy started by PlantedCopies";
    }
    char currentDirectory[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, currentDirectory);

    ClearStandinLog();
    LONG show3d = Tallyform_Show3D();
    std::string loaded = LoadedCtl3dPath();
    std::string log = Joined(StandinLog());
    LONG wep = WEP(0);
    std::string afterWep = LoadedCtl3dPath();

    // Controls: the planted copies are real, loadable libraries, and the one
    // beside the program is what a search by bare name would find.
    std::string byName = Probe("CTL3D32.DLL");
    std::string fromCurrentDirectory = Probe((std::string(currentDirectory) + "\\CTL3D32.DLL").c_str());

    std::ofstream report(reportPath, std::ios::trunc);
    report << "program=" << ModulePath(NULL) << "\n"
           << "module=" << ModulePath(GetModuleHandleA("TALYFRM2.dll")) << "\n"
           << "cwd=" << currentDirectory << "\n"
           << "show3d=" << show3d << "\n"
           << "loaded=" << loaded << "\n"
           << "log=" << log << "\n"
           << "wep=" << wep << "\n"
           << "afterwep=" << afterWep << "\n"
           << "byname=" << byName << "\n"
           << "fromcwd=" << fromCurrentDirectory << "\n";
    ASSERT_TRUE(report.good());
}

typedef std::map<std::string, std::string> Report;

class PlantedCopies : public testing::Test {
protected:
    void SetUp() override {
        if (!ReportPathForThisCopy().empty()) {
            GTEST_SKIP() << "the host copy only reports";
        }
        char overrides[256] = {};
        GetEnvironmentVariableA("WINEDLLOVERRIDES", overrides, sizeof overrides);
        ASSERT_NE(std::string(overrides).find("ctl3d32=n"), std::string::npos)
            << "run through ctest, which lets native CTL3D32.DLL copies load (WINEDLLOVERRIDES=" << overrides
            << ")";
        ASSERT_TRUE(slot && slot->Held()) << "the system directory's CTL3D32.DLL is busy";

        char temp[MAX_PATH] = {};
        ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
        static int runs = 0;
        base = std::string(temp) + "tallyform-ctl3d-planted-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(++runs) + "\\";
        appDirectory = base + "app\\";
        currentDirectory = base + "cwd\\";
        for (const std::string& directory : {base, appDirectory, currentDirectory}) {
            ASSERT_TRUE(CreateDirectoryA(directory.c_str(), NULL)) << directory;
        }
        program = appDirectory + "ctl3d_planted_test.exe";
        Place(ModulePath(NULL), program);
        Place(ProgramDirectory() + "TALYFRM2.dll", appDirectory + "TALYFRM2.dll");
        Place(ProgramDirectory() + "DOVIRIR.dll", appDirectory + "DOVIRIR.dll");
        Place(StandinPath("planted"), appDirectory + "CTL3D32.DLL");
        Place(StandinPath("planted"), currentDirectory + "CTL3D32.DLL");
    }

    void TearDown() override {
        for (const std::string& file : placed) {
            DeleteFileA(file.c_str());
        }
        DeleteFileA((base + "report.txt").c_str());
        RemoveDirectoryA(appDirectory.c_str());
        RemoveDirectoryA(currentDirectory.c_str());
        RemoveDirectoryA(base.c_str());
    }

    void Place(const std::string& from, const std::string& to) {
        ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << from << " -> " << to;
        placed.push_back(to);
    }

    // Runs the host copy and returns its report.
    Report RunHostCopy() {
        std::string reportPath = base + "report.txt";
        SetEnvironmentVariableA(ReportVariable, reportPath.c_str());
        std::string commandLine = "\"" + program + "\" --gtest_filter=PlantedChild.*";
        std::vector<char> command(commandLine.begin(), commandLine.end());
        command.push_back('\0');
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        BOOL started = CreateProcessA(program.c_str(), command.data(), NULL, NULL, TRUE, 0, NULL,
                                      currentDirectory.c_str(), &startup, &process);
        SetEnvironmentVariableA(ReportVariable, NULL);
        Report report;
        EXPECT_TRUE(started) << "cannot start " << program << " (error " << GetLastError() << ")";
        if (!started) {
            return report;
        }
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 120000), WAIT_OBJECT_0);
        DWORD exitCode = 1;
        GetExitCodeProcess(process.hProcess, &exitCode);
        EXPECT_EQ(exitCode, 0u);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);

        std::ifstream in(reportPath);
        for (std::string line; std::getline(in, line);) {
            size_t equals = line.find('=');
            if (equals != std::string::npos) {
                report[line.substr(0, equals)] = line.substr(equals + 1);
            }
        }
        EXPECT_FALSE(report.empty()) << "the host copy wrote no report";
        return report;
    }

    // The copy really ran as a host beside its planted library, and the
    // planted copies are what a bare-name search and the current directory
    // would give.
    void ExpectPlantedSetting(Report& report) {
        EXPECT_TRUE(SamePath(report["program"], program)) << report["program"];
        EXPECT_TRUE(SamePath(report["module"], appDirectory + "TALYFRM2.dll")) << report["module"];
        EXPECT_TRUE(SamePath(report["cwd"] + "\\", currentDirectory)) << report["cwd"];
        EXPECT_TRUE(
            SamePath(report["byname"], appDirectory + "CTL3D32.DLL " + std::to_string(PLANTED_MARKER)))
            << report["byname"];
        EXPECT_TRUE(
            SamePath(report["fromcwd"], currentDirectory + "CTL3D32.DLL " + std::to_string(PLANTED_MARKER)))
            << report["fromcwd"];
    }

    std::string base;
    std::string appDirectory;
    std::string currentDirectory;
    std::string program;
    std::vector<std::string> placed;
};

TEST_F(PlantedCopies, SystemLibraryIsLoadedNotThePlantedOnes) {
    ASSERT_TRUE(slot->Install("system"));
    Report report = RunHostCopy();
    ExpectPlantedSetting(report);

    EXPECT_EQ(report["show3d"], std::to_string(SYSTEM_MARKER));
    EXPECT_TRUE(SamePath(report["loaded"], SystemCtl3dPath())) << report["loaded"];
    EXPECT_EQ(report["log"].find(":" + std::to_string(PLANTED_MARKER)), std::string::npos) << report["log"];
    EXPECT_EQ(report["log"].rfind(LoadWord("attach", SYSTEM_MARKER), 0), 0u) << report["log"];
    EXPECT_EQ(report["wep"], "1");
    EXPECT_EQ(report["afterwep"], "");
}

TEST_F(PlantedCopies, WithoutASystemLibraryNoneIsLoaded) {
    ASSERT_TRUE(slot->Empty());
    Report report = RunHostCopy();
    ExpectPlantedSetting(report);

    EXPECT_EQ(report["show3d"], "0");
    EXPECT_EQ(report["loaded"], "");
    EXPECT_EQ(report["log"], "");
    EXPECT_EQ(report["wep"], "1");
    EXPECT_EQ(report["afterwep"], "");
}

}  // namespace
