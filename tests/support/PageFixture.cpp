// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageFixture.h"

#include "HvPageTftpServer.h"
#include "HvSNMPRequest.h"
#include "HvSNMPRequest2Controls.h"
#include "ModulePages.h"
#include "TFM_Waiting.h"

#include <QByteArray>
#include <QStringList>

#include <sys/stat.h>

namespace tarvo::test {

const std::string PageTest::kPrivate = "1.3.6.1.4.1.171.10.37.35.";

// Makes the "run" and "home" folders with mode 0700 inside the scratch folder, points
// XDG_RUNTIME_DIR and HOME at them, and writes a registry file and a ".cfg" there. These variables
// are process-wide, so the main window and any child process started later in the test see them.
ModuleHome::ModuleHome(int agentPort) {
    // A new account's empty home: the module makes the per-user folders it needs itself.
    for (const char* sub : {"run", "home"})
        ::mkdir(dir_.File(sub).c_str(), 0700);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir_.File("run")));
    qputenv("HOME", QByteArray::fromStdString(dir_.File("home")));
    // Unset so that data and state locations fall back to their defaults under the new HOME rather
    // than to a value inherited from the caller's environment.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_STATE_HOME");
    // The MibFile path is the scratch folder with a trailing slash, such as
    // "/tmp/tarvo-test-ab12cd/".
    WriteFile(dir_.File("registry.ini"), "[SOFTWARE\\Halvek\\Pellis5.1\\MibFile]\nPath=" + dir_.Path() + "/\n");
    qputenv("TARVO_REGISTRY", QByteArray::fromStdString(dir_.File("registry.ini")));
    WriteFile(dir_.File("127.0.0.1.cfg"), "[Program Information]\nAgentPort=" + std::to_string(agentPort) +
                                              "\nVersion=1\nContextName=\nContextEngineID=\nSecurityModel=1\n"
                                              "SecurityLevel=0\nSecurityName=\nAuthProtocol=0\nPrivProtocol=0\n");
}

// Keeps the scale in force, so that destroying instances in reverse order restores each earlier
// value in turn.
FastTimeouts::FastTimeouts(double scale) : saved_(HvSNMPRequest::TimeoutScale) { HvSNMPRequest::TimeoutScale = scale; }

FastTimeouts::~FastTimeouts() { HvSNMPRequest::TimeoutScale = saved_; }

// Uses EXPECT rather than ASSERT, so every missing name is reported in one run instead of only the
// first.
void ExpectNames(const QObject* form, const char* formName, std::initializer_list<const char*> names) {
    EXPECT_EQ(form->objectName(), QString::fromLatin1(formName));
    for (const char* name : names)
        EXPECT_NE(form->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << formName << " has no " << name;
}

bool BindingsSettle(std::chrono::milliseconds deadline) {
    // WaitUntil pumps Qt events between checks, so bindings can finish; the result is false if the
    // deadline passes while some are still busy.
    return WaitUntil([] { return HvSNMPRequest2Controls::BusyCount() == 0; }, deadline);
}

void PageTest::SetUp() {
    // `sim` and `home` are already built before this runs: `sim` is declared before `home`, so
    // `home{sim.Port()}` gets the real port. ASSERT ends the test at once when the simulator is
    // not up.
    ASSERT_TRUE(sim.Up());
    RegisterModulePages();
    TFM_Waiting::TickMs = 5;
    HvPageTftpServer::Port = sim.TftpPort();
}

void PageTest::Close(QWidget* page) {
    // Destroys the page that this fixture owns; a pointer it does not own matches nothing and is
    // ignored.
    std::erase_if(pages_, [page](const std::unique_ptr<QWidget>& p) { return p.get() == page; });
}

void PageTest::TearDown() {
    // Pages go first: they have the main window as their Qt parent, so destroying the window first
    // would delete them through Qt and leave dangling pointers in pages_.
    pages_.clear();
    mainForm.reset();
    // Puts the shared settings back to the values these lines use outside tests, so the next test
    // starts from the same state.
    TFM_Waiting::TickMs = 1200;
    TMainForm::PollTimeout = 3000;
    HvPageTftpServer::Port = 69;
}

TMainForm& PageTest::Main() {
    if (!mainForm) {
        // Set before construction so that the new window picks up the short poll time.
        TMainForm::PollTimeout = 50;
        mainForm = std::make_unique<TMainForm>(QStringList{"/I127.0.0.1", "/Rrdcomm", "/Wwrcommu"});
        // On failure, the texts of any scripted message boxes are joined with "|" into the failure
        // message.
        EXPECT_TRUE(mainForm->Started()) << dialogs.Texts().join('|').toStdString();
        // Pages read the device's address from the window, whose reads answer after it is up.
        EXPECT_TRUE(BindingsSettle());
    }
    return *mainForm;
}

}  // namespace tarvo::test
