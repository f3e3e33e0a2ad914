// SPDX-License-Identifier: GPL-3.0-or-later
// Tools \ Configuration File against the simulated device over the real TFTP path: the device
// stores its configuration in the file the user chose and restores it from a file, byte for
// byte; the checks before any traffic, and what a refusing or silent device leaves.
#include "HvFileTransfer.h"
#include "HvStatusBar.h"
#include "PageFixture.h"
#include "TFM_CfgFile.h"
#include "TFM_Waiting.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <set>

using namespace tarvo::test;

namespace {

const std::string kP = "1.3.6.1.4.1.171.10.37.35.";

class CfgFileTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        // The device's LAN on loopback, so that the PC address given to it is 127.0.0.1.
        ASSERT_EQ(sim.Control("set " + kP + "2.1.1.1.1.2.1|64|127.0.0.1"), "ok");
        ASSERT_EQ(sim.Control("set " + kP + "2.1.1.1.1.3.1|64|255.0.0.0"), "ok");
    }
    void OpenPage() {
        page = Open<TFM_CfgFile>();
        status = Find<HvStatusBar>(page, "StatusBar");
    }
    QLineEdit* Edit(const char* name) { return Find<QLineEdit>(page, name); }
    void Click(const char* name) { Find<QPushButton>(page, name)->click(); }
    bool BoxShown(const QString& text) {
        return WaitUntil([&] { return dialogs.Texts().contains(text); }, std::chrono::seconds(60));
    }
    void Choose(const char* browse, const std::string& path) {
        dialogs.QueueFileName(QString::fromStdString(path));
        Click(browse);
        dialogs.Clear();
    }

    TFM_CfgFile* page = nullptr;
    HvStatusBar* status = nullptr;
    TempDir folder;
};

TEST_F(CfgFileTest, PathsAreCheckedBeforeAnyTraffic) {
    OpenPage();
    EXPECT_TRUE(Edit("Ed_SaveFile")->isReadOnly());
    WriteFile(folder.File("notes.txt"), "x");
    struct Case {
        const char* button;
        std::string path;
        const char* text;
    };
    const Case refused[] = {
        {"Bt_OK", "", "Empty file is not accepted."},
        {"Bt_OK", folder.File("missing.dcf"), "File format error! Please try again!"},
        {"Bt_OK", folder.File("notes.txt"), "File format error! Please try again!"},
        {"Bt_Upload", "", "Empty file is not accepted."},
    };
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text + (" " + c.path));
        Edit("Ed_UpgFile")->setText(QString::fromStdString(c.path));
        dialogs.Clear();
        Click(c.button);
        ASSERT_EQ(dialogs.Boxes().size(), 1);
        EXPECT_EQ(dialogs.Boxes()[0].caption, "Warning");
        EXPECT_EQ(dialogs.Boxes()[0].text, c.text);
    }
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});
    EXPECT_TRUE(page->isEnabled());
}

// Saved as backup.txt.dcf, changed, sent back from a folder whose name holds ".dcf": the device
// takes the changed file and restarts.
TEST_F(CfgFileTest, SaveStoresTheDevicesFileAndUpdateRestoresIt) {
    OpenPage();
    Choose("Bt_SavBrw", folder.File("backup.txt"));
    EXPECT_EQ(Edit("Ed_SaveFile")->text().toStdString(), folder.File("backup.txt"));
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Click("Bt_Upload");
    ASSERT_TRUE(BoxShown("The configuration file saved successfully!")) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(dialogs.Texts(), QStringList{"The configuration file saved successfully!"});
    EXPECT_EQ(dialogs.Boxes()[0].caption, "OK");
    const std::string stored = folder.File("backup.txt.dcf");
    EXPECT_EQ(status->SimpleText(), "Saved as " + QDir::toNativeSeparators(QString::fromStdString(stored)));
    EXPECT_EQ(Edit("Ed_SaveFile")->text().toStdString(), folder.File("backup.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder.File("backup.txt")));
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(sim.SetLogLines(),
              (std::vector<std::string>{"pdu 2", kP + "4.3.2.1.0|64|127.0.0.1", kP + "4.3.2.2.0|4|backup.txt.dcf",
                                        "pdu 1", kP + "4.3.2.4.0|2|3", "pdu 1", kP + "4.3.2.5.0|2|2"}));
    std::string file = ReadFile(stored);
    const std::string name = "1.3.6.1.2.1.1.5.0|4|tarvo-ap|rw\n";
    const size_t at = file.find(name);
    ASSERT_NE(at, std::string::npos) << file;
    // Every line is one writable variable of the device, as the device wrote it.
    EXPECT_EQ(file.back(), '\n');

    file.replace(at, name.size(), "1.3.6.1.2.1.1.5.0|4|restored-ap|rw\n");
    std::filesystem::create_directory(folder.File("old.dcf.d"));
    const std::string changed = folder.File("old.dcf.d") + "/settings";
    WriteFile(changed, file);
    Choose("Bt_Browse", changed);
    EXPECT_EQ(Edit("Ed_SaveFile")->text(), "");  // a new update file clears the save path
    dialogs.Clear();
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Click("Bt_OK");
    ASSERT_TRUE(BoxShown("The configuration file update successfully!")) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(dialogs.Texts(), QStringList{"The configuration file update successfully!"});
    EXPECT_EQ(Edit("Ed_UpgFile")->text().toStdString(), changed);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(
        sim.SetLogLines(),
        (std::vector<std::string>{"pdu 2", kP + "4.3.2.1.0|64|127.0.0.1", kP + "4.3.2.2.0|4|settings", "pdu 1",
                                  kP + "4.3.2.4.0|2|2", "pdu 1", kP + "4.3.2.5.0|2|3", "pdu 1", kP + "4.3.2.5.0|2|4"}));
    EXPECT_EQ(sim.Control("get 1.3.6.1.2.1.1.5.0"), "ok 1.3.6.1.2.1.1.5.0|4|restored-ap|rw");
    // The file the device fetched is left as it was.
    EXPECT_EQ(ReadFile(changed), file);
}

// Cancelled from the progress note while the file moves: a save leaves the user's file as it
// was and nothing beside it, an update leaves the device's configuration alone and restarts
// nothing. The note goes, the page is usable again and says so, and no message box shows.
// With TARVO_SCREENSHOT_DIR the note is saved while the file moves (scripts/demo --shots).
TEST_F(CfgFileTest, ShotOfTheProgressNoteWhoseCancelLeavesFileAndDeviceAsTheyWere) {
    OpenPage();
    auto* transfer = page->findChild<HvFileTransfer*>();
    ASSERT_TRUE(transfer);
    bool clicked = false;
    transfer->OnProgress = [&](qint64, int) {
        if (clicked) return;
        clicked = true;
        auto* note = page->findChild<TFM_Waiting*>();
        ASSERT_TRUE(note && note->isVisible() && note->OffersCancel());
        if (const QString shots = qEnvironmentVariable("TARVO_SCREENSHOT_DIR"); !shots.isEmpty())
            note->grab().save(shots + "/FM_Waiting-Transferring.png");
        note->findChild<QPushButton*>("Bt_Cancel")->click();
    };
    const auto cancelled = [&] {
        return WaitUntil([&] { return status->SimpleText() == HvFileTransfer::CancelledText && page->isEnabled(); },
                         std::chrono::seconds(60)) &&
               BindingsSettle();
    };

    const std::string kept = folder.File("kept.dcf");
    WriteFile(kept, "the user's own\n");
    Choose("Bt_SavBrw", kept);
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Click("Bt_Upload");
    ASSERT_TRUE(cancelled()) << status->SimpleText().toStdString();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(ReadFile(kept), "the user's own\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    EXPECT_EQ(sim.SetLogLines(),
              (std::vector<std::string>{"pdu 2", kP + "4.3.2.1.0|64|127.0.0.1", kP + "4.3.2.2.0|4|kept.dcf", "pdu 1",
                                        kP + "4.3.2.4.0|2|3"}));

    // Several blocks of lines the device would take: none of them arrives.
    std::string lines;
    while (lines.size() < 3000)
        lines += "1.3.6.1.2.1.1.5.0|4|never-ap|rw\n";
    WriteFile(folder.File("update.dcf"), lines);
    Choose("Bt_Browse", folder.File("update.dcf"));
    clicked = false;
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Click("Bt_OK");
    ASSERT_TRUE(cancelled()) << status->SimpleText().toStdString();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(sim.Control("get 1.3.6.1.2.1.1.5.0"), "ok 1.3.6.1.2.1.1.5.0|4|tarvo-ap|rw");
    // "Configsave" goes out with the fetch; the device, with nothing fetched, refuses it.
    EXPECT_EQ(sim.SetLogLines(),
              (std::vector<std::string>{"pdu 2", kP + "4.3.2.1.0|64|127.0.0.1", kP + "4.3.2.2.0|4|update.dcf", "pdu 1",
                                        kP + "4.3.2.4.0|2|2", "pdu 1", kP + "4.3.2.5.0|2|3"}));
    EXPECT_EQ(ReadFile(folder.File("update.dcf")), lines);
}

TEST_F(CfgFileTest, RefusedFilesAndSilentDevicesEndInTheFailureMessage) {
    OpenPage();
    const QString failed = "Fail to save the configuration file!";
    // The device refuses a file that is not its configuration.
    WriteFile(folder.File("bad.dcf"), "not a configuration\n");
    Choose("Bt_Browse", folder.File("bad.dcf"));
    Click("Bt_OK");
    ASSERT_TRUE(BoxShown(failed)) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(dialogs.Boxes().last().caption, "ERROR");
    ASSERT_TRUE(BindingsSettle());
    EXPECT_TRUE(page->isEnabled());

    // A folder that does not exist: the page says why in its status line and sends nothing.
    dialogs.Clear();
    const std::string nowhere = folder.File("gone") + "/cfg.dcf";
    Choose("Bt_SavBrw", nowhere);
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Click("Bt_Upload");
    ASSERT_TRUE(BindingsSettle());
    EXPECT_FALSE(status->SimpleText().isEmpty());
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});
    EXPECT_TRUE(page->isEnabled());
    EXPECT_FALSE(std::filesystem::exists(nowhere));

    // A silent device: every command times out, the page is usable again.
    dialogs.Clear();
    Choose("Bt_SavBrw", folder.File("quiet.dcf"));
    {
        const FastTimeouts fast;
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        Click("Bt_Upload");
        ASSERT_TRUE(BoxShown(failed)) << dialogs.Texts().join('|').toStdString();
        ASSERT_TRUE(BindingsSettle());
        ASSERT_EQ(sim.Control("drop 0"), "ok");
    }
    EXPECT_TRUE(page->isEnabled());
}

}  // namespace
