// SPDX-License-Identifier: GPL-3.0-or-later
// Tools \ Firmware & SSL against the simulated device over the real TFTP path: path checks
// before any traffic, the firmware sequence up to the restart, the refused older image, and
// the certificate-then-key order with its reboot reminder.
#include "HvFileTransfer.h"
#include "HvSslKeyRebootState.h"
#include "HvStatusBar.h"
#include "PageFixture.h"
#include "TFM_Firmware.h"

#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <filesystem>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tarvo::test;

namespace {

const std::string kP = "1.3.6.1.4.1.171.10.37.35.";
const std::string kFirmwareOid = kP + "5.1.1.0";

std::string Image(const std::string& kind, const std::string& version, size_t size) {
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i)
        body[i] = char((i * 131 + 7) % 256);
    return "TARVO-IMAGE " + kind + " " + version + " " + std::to_string(size) + "\n" + body;
}

class FirmwareTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        SslKeyRebootState = 0;
        // The device's LAN on loopback, so that the PC address given to it is 127.0.0.1.
        ASSERT_EQ(sim.Control("set " + kP + "2.1.1.1.1.2.1|64|127.0.0.1"), "ok");
        ASSERT_EQ(sim.Control("set " + kP + "2.1.1.1.1.3.1|64|255.0.0.0"), "ok");
    }
    void OpenPage() {
        page = Open<TFM_Firmware>();
        status = Find<HvStatusBar>(page, "StatusBar");
    }
    QLineEdit* Edit(const char* name) { return Find<QLineEdit>(page, name); }
    QPushButton* Button(const char* name) { return Find<QPushButton>(page, name); }
    bool BoxShown(const QString& text) {
        return WaitUntil([&] { return dialogs.Texts().contains(text); }, std::chrono::seconds(90));
    }
    void Choose(const char* browse, const std::string& path) {
        dialogs.QueueFileName(QString::fromStdString(path));
        Button(browse)->click();
        dialogs.Clear();
    }

    TFM_Firmware* page = nullptr;
    HvStatusBar* status = nullptr;
    TempDir folder;
};

TEST_F(FirmwareTest, PathsAreCheckedBeforeAnyTraffic) {
    OpenPage();
    for (const char* name : {"EDT_Key", "Bt_KBrowse", "Bt_KUpload"})
        EXPECT_FALSE(page->findChild<QWidget*>(name)->isEnabled()) << name;
    WriteFile(folder.File("notes.txt"), "x");
    WriteFile(folder.File("cert.txt"), "x");
    WriteFile(folder.File("empty.bin"), "");
    WriteFile(folder.File("huge.bin"), "");
    std::filesystem::resize_file(folder.File("huge.bin"), TFM_Firmware::kMaxFileSize + 1);
    struct Case {
        const char* button;
        const char* edit;
        std::string path;
        QString text;
    };
    const QString firmwarePath = "Please put in valid firmware file & path.";
    const Case refused[] = {
        {"Bt_OK", "Ed_UpgFile", "", "Please put in the firmware file & path."},
        {"Bt_OK", "Ed_UpgFile", folder.File(""), "Please put in the firmware file & path."},
        {"Bt_OK", "Ed_UpgFile", folder.File("notes.txt"), firmwarePath},
        {"Bt_OK", "Ed_UpgFile", folder.File("missing.bin"), firmwarePath},
        {"Bt_OK", "Ed_UpgFile", "no-such-fw.bin", firmwarePath},
        {"Bt_OK", "Ed_UpgFile", folder.File("empty.bin"), "The file empty.bin is empty."},
        {"Bt_OK", "Ed_UpgFile", folder.File("huge.bin"),
         QString("The file huge.bin is too large (%1 bytes); the device takes at most %2 bytes.")
             .arg(TFM_Firmware::kMaxFileSize + 1)
             .arg(TFM_Firmware::kMaxFileSize)},
        {"Bt_CUpload", "EDT_Certificate", "", "Empty file is not accepted!"},
        {"Bt_CUpload", "EDT_Certificate", folder.File("cert.txt"), "File format error! Please try again."},
        {"Bt_CUpload", "EDT_Certificate", folder.File("missing.pem"), "Please put in valid pem file & path."},
        {"Bt_Lpack", "Ed_UpLanguageFile", folder.File(""), "Empty file is not accepted!"},
        {"Bt_Lpack", "Ed_UpLanguageFile", folder.File("missing.lng"), "Please put in valid Language file & path."},
    };
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text.toStdString() + " " + c.path);
        Edit(c.edit)->setText(QString::fromStdString(c.path));
        dialogs.Clear();
        Button(c.button)->click();
        ASSERT_EQ(dialogs.Boxes().size(), 1);
        EXPECT_EQ(dialogs.Boxes()[0].caption, "Warning");
        EXPECT_EQ(dialogs.Boxes()[0].text, c.text);
        EXPECT_TRUE(Button(c.button)->isEnabled());
        if (c.text.startsWith("File format error")) {
            EXPECT_EQ(page->focusWidget(), Edit(c.edit));
        }
    }
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});
}

TEST_F(FirmwareTest, FirmwareIsFetchedInstalledAndTheDeviceRestarted) {
    OpenPage();
    const std::string image = Image("firmware", "9.99.999", 70000);
    WriteFile(folder.File("fw.bin"), image);
    Choose("Bt_Browse", folder.File("fw.bin"));
    EXPECT_EQ(Edit("Ed_UpgFile")->text().toStdString(), folder.File("fw.bin"));
    const QString info = Find<QLabel>(page, "LA_FileInfo")->text();
    EXPECT_TRUE(
        info.startsWith(QString("fw.bin: %1 bytes, modified ").arg(QLocale::c().toString(qlonglong(image.size())))))
        << info.toStdString();
    EXPECT_TRUE(info.endsWith(", firmware version 9.99.999")) << info.toStdString();

    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Button("Bt_OK")->click();
    ASSERT_TRUE(BoxShown("Update firmware success!")) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(dialogs.Texts(), QStringList{"Update firmware success!"});
    EXPECT_EQ(dialogs.Boxes()[0].caption, "OK");
    EXPECT_EQ(Find<QLabel>(page, "LA_Progress")->text(), QString("%1 bytes (100%)").arg(image.size()));
    EXPECT_EQ(
        sim.SetLogLines(),
        (std::vector<std::string>{"pdu 2", kP + "4.3.2.1.0|64|127.0.0.1", kP + "4.3.2.2.0|4|fw.bin", "pdu 1",
                                  kP + "4.3.2.4.0|2|2", "pdu 1", kP + "4.3.2.5.0|2|1", "pdu 1", kP + "4.3.2.5.0|2|4"}));
    EXPECT_EQ(sim.Control("get " + kFirmwareOid), "ok " + kFirmwareOid + "|4|9.99.999|ro");
    EXPECT_EQ(SslKeyRebootState, 2);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_TRUE(Button("Bt_OK")->isEnabled());
}

// Cancelled while the device fetches: nothing is installed, the pressed button may be used
// again, and the page says so without a message box. With TARVO_SCREENSHOT_DIR the page is
// saved while the file moves (scripts/demo --shots).
TEST_F(FirmwareTest, ShotOfARunningFetchWhoseCancelInstallsNothing) {
    OpenPage();
    WriteFile(folder.File("fw.bin"), Image("firmware", "9.99.999", 70000));
    WriteFile(folder.File("cert.pem"),
              "-----BEGIN CERTIFICATE-----\n" + std::string(3000, 'A') + "\n-----END CERTIFICATE-----\n");
    auto* transfer = page->findChild<HvFileTransfer*>();
    ASSERT_TRUE(transfer);
    bool clicked = false, shot = false;
    transfer->OnProgress = [&](qint64, int) {
        if (clicked) return;
        clicked = true;
        auto* cancel = Button("Bt_CancelTransfer");
        ASSERT_TRUE(cancel && cancel->isVisibleTo(page));
        if (const QString shots = qEnvironmentVariable("TARVO_SCREENSHOT_DIR"); !shots.isEmpty() && !shot) {
            shot = true;
            page->show();
            page->grab().save(shots + "/FM_Firmware-Transferring.png");
        }
        cancel->click();
    };
    const struct {
        const char* edit;
        const char* file;
        const char* button;
    } cases[] = {{"Ed_UpgFile", "fw.bin", "Bt_OK"}, {"EDT_Certificate", "cert.pem", "Bt_CUpload"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        clicked = false;
        Edit(k.edit)->setText(QString::fromStdString(folder.File(k.file)));
        ASSERT_EQ(sim.Control("setlog clear"), "ok");
        Button(k.button)->click();
        ASSERT_TRUE(WaitUntil([&] { return status->SimpleText() == "Transfer cancelled."; }, std::chrono::seconds(60)))
            << status->SimpleText().toStdString();
        ASSERT_TRUE(BindingsSettle());
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
        EXPECT_EQ(Find<QLabel>(page, "LA_Progress")->text(), "");  // said once, in the status line
        EXPECT_FALSE(Button("Bt_CancelTransfer")->isVisibleTo(page));
        EXPECT_TRUE(Button(k.button)->isEnabled());
        EXPECT_TRUE(page->isEnabled());
        EXPECT_EQ(sim.SetLogLines(),
                  (std::vector<std::string>{"pdu 2", kP + "4.3.2.1.0|64|127.0.0.1", kP + "4.3.2.2.0|4|" + k.file,
                                            "pdu 1", kP + "4.3.2.4.0|2|2"}));
    }
    EXPECT_EQ(sim.Control("get " + kFirmwareOid), "ok " + kFirmwareOid + "|4|2.10.015|ro");
    EXPECT_FALSE(Button("Bt_KUpload")->isEnabled());
}

TEST_F(FirmwareTest, AnOlderImageIsRefusedAndNothingRestarts) {
    OpenPage();
    WriteFile(folder.File("old.bin"), Image("firmware", "1.00.001", 1000));
    Edit("Ed_UpgFile")->setText(QString::fromStdString(folder.File("old.bin")));
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Button("Bt_OK")->click();
    ASSERT_TRUE(WaitUntil([&] { return status->SimpleText().contains("(SNMP) Cannot download the overdue firmware!"); },
                          std::chrono::seconds(60)))
        << status->SimpleText().toStdString();
    ASSERT_TRUE(BindingsSettle());
    EXPECT_FALSE(dialogs.Texts().contains("Update firmware success!"));
    EXPECT_TRUE(page->isEnabled());  // the progress note is gone
    EXPECT_EQ(sim.SetLogLines().back(), kP + "4.3.2.5.0|2|1");
    EXPECT_EQ(sim.Control("get " + kFirmwareOid), "ok " + kFirmwareOid + "|4|2.10.015|ro");
    EXPECT_TRUE(status->SimpleText().startsWith("The device refused the firmware image \"old.bin\""))
        << status->SimpleText().toStdString();

    // An image refused with nothing but a general error: the page says which file and what to
    // check, and keeps the device's words.
    ASSERT_EQ(sim.Control("error " + kP + "4.3.2.5.0 5 set"), "ok");
    WriteFile(folder.File("new.bin"), Image("firmware", "9.00.001", 1000));
    Edit("Ed_UpgFile")->setText(QString::fromStdString(folder.File("new.bin")));
    Button("Bt_OK")->click();
    ASSERT_TRUE(WaitUntil([&] { return status->SimpleText().contains("General Error"); }, std::chrono::seconds(60)))
        << status->SimpleText().toStdString();
    ASSERT_TRUE(BindingsSettle());
    const QString refused = status->SimpleText();
    EXPECT_TRUE(
        refused.startsWith("The device refused the firmware image \"new.bin\": check that it is a firmware "
                           "file (not a language pack), made for this model, and of a version"))
        << refused.toStdString();
    EXPECT_TRUE(refused.endsWith("The device said: (SNMP) Cannot perform operation, General Error!"))
        << refused.toStdString();
    EXPECT_TRUE(page->isEnabled());
    ASSERT_EQ(sim.Control("clearfaults"), "ok");

    // A device that refuses the transfer command.
    dialogs.Clear();
    ASSERT_EQ(sim.Control("error " + kP + "4.3.2.4.0 5"), "ok");
    Button("Bt_OK")->click();
    ASSERT_TRUE(BoxShown("Can't Perform Operation,Please try again!")) << dialogs.Texts().join('|').toStdString();
    ASSERT_TRUE(BindingsSettle());
    EXPECT_TRUE(Button("Bt_OK")->isEnabled());
}

TEST_F(FirmwareTest, KeyFollowsACertificateAndAsksForARestart) {
    OpenPage();
    WriteFile(folder.File("cert.pem"), "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n");
    WriteFile(folder.File("key.pem"), "-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----\n");
    Choose("Bt_CBrowse", folder.File("cert.pem"));
    EXPECT_EQ(Edit("Ed_RemoteFile")->text(), "");  // only the firmware and language browsers set it
    Button("Bt_CUpload")->click();
    ASSERT_TRUE(BoxShown("Update SSL success!")) << dialogs.Texts().join('|').toStdString();
    ASSERT_TRUE(BindingsSettle());
    EXPECT_EQ(Edit("EDT_Certificate")->text(), "");
    for (const char* name : {"EDT_Key", "Bt_KBrowse", "Bt_KUpload", "Bt_CUpload"})
        EXPECT_TRUE(page->findChild<QWidget*>(name)->isEnabled()) << name;

    dialogs.Clear();
    Choose("Bt_KBrowse", folder.File("key.pem"));
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Button("Bt_KUpload")->click();
    const QString keyDone = "Update KEY success!Please reboot the device for update ssl key setting.";
    ASSERT_TRUE(BoxShown(keyDone)) << dialogs.Texts().join('|').toStdString();
    ASSERT_TRUE(BindingsSettle());
    EXPECT_EQ(sim.SetLogLines(),
              (std::vector<std::string>{"pdu 2", kP + "4.3.2.1.0|64|127.0.0.1", kP + "4.3.2.2.0|4|key.pem", "pdu 1",
                                        kP + "4.3.2.4.0|2|2", "pdu 1", kP + "4.3.2.5.0|2|8"}));
    EXPECT_EQ(Edit("EDT_Key")->text(), "");
    for (const char* name : {"EDT_Key", "Bt_KBrowse", "Bt_KUpload"})
        EXPECT_FALSE(page->findChild<QWidget*>(name)->isEnabled()) << name;
    EXPECT_EQ(SslKeyRebootState, 1);

    Close(page);
    dialogs.Clear();
    OpenPage();
    EXPECT_EQ(dialogs.Texts(), QStringList{"Please reboot the device for update ssl key setting."});
    EXPECT_EQ(dialogs.Boxes().value(0).caption, "Warning");
}

// With the TFTP port taken by another program the page says why and the module keeps running.
TEST_F(FirmwareTest, ATakenTftpPortIsReportedOnThePage) {
    const int holder = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(holder, 0);
    const auto release = qScopeGuard([holder] { close(holder); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(sim.TftpPort()));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    OpenPage();
    WriteFile(folder.File("fw.bin"), Image("firmware", "9.99.999", 100));
    Edit("Ed_UpgFile")->setText(QString::fromStdString(folder.File("fw.bin")));
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Button("Bt_OK")->click();
    ASSERT_TRUE(BindingsSettle());
    EXPECT_FALSE(status->SimpleText().isEmpty());
    EXPECT_FALSE(status->SimpleText().startsWith("Set:")) << status->SimpleText().toStdString();
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});
    EXPECT_TRUE(Button("Bt_OK")->isEnabled());
    EXPECT_TRUE(page->isEnabled());
}

}  // namespace
