// SPDX-License-Identifier: GPL-3.0-or-later
// Status \ View Log against the simulated device: the device uploads its log by TFTP to the
// page's server, the page shows what arrived in this fetch and nothing older, and clears
// the device's log.
#include "HvPageTftpServer.h"
#include "HvStatusBar.h"
#include "HvSystemLog.h"
#include "PageFixture.h"
#include "TLogForm.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUdpSocket>

using namespace tarvo::test;

namespace {

const std::string kLog = "1.3.6.1.4.1.171.10.37.35.5.4.";

class LogFormTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        // The device's LAN on loopback, so that the PC address found is 127.0.0.1.
        ASSERT_EQ(sim.Control("set " + kPrivate + "2.1.1.1.1.2.1|64|127.0.0.1"), "ok");
        ASSERT_EQ(sim.Control("set " + kPrivate + "2.1.1.1.1.3.1|64|255.0.0.0"), "ok");
    }
    void OpenPage() {
        page = Open<TLogForm>();
        list = Find<QTreeWidget>(page, "ViewListView");
        status = Find<HvStatusBar>(page, "StatusBar1");
    }
    QString LogFile() { return QDir(Main().LogDirectory).filePath("LogFile.RD"); }
    // The device's log as the page should show it.
    std::vector<HvLogLine> DeviceLog() {
        QByteArray text;
        std::istringstream reply(sim.Control("log"));
        std::string line;
        std::getline(reply, line);  // "ok N"
        while (std::getline(reply, line))
            text += QByteArray::fromStdString(line) + '\n';
        return ReadLogText(text).lines;
    }
    QString Status() const { return status->SimpleText(); }

    TLogForm* page = nullptr;
    QTreeWidget* list = nullptr;
    HvStatusBar* status = nullptr;
};

TEST_F(LogFormTest, OpeningFetchesTheLogThroughTheModulesServer) {
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    OpenPage();
    ASSERT_TRUE(WaitUntil([&] { return page->Closable(); }));
    EXPECT_EQ(Status(), "Get OK.");
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(sim.SetLogLines(),
              (std::vector<std::string>{"pdu 3", kLog + "4.0|64|127.0.0.1", kLog + "5.0|4|LogFile.RD", kLog + "6.0|2|0",
                                        "pdu 1", kLog + "6.0|2|1"}));
    EXPECT_TRUE(QFile::exists(LogFile()));
    const std::vector<HvLogLine> expected = DeviceLog();
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(list->topLevelItemCount(), int(expected.size()));
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list->topLevelItem(i)->text(0), expected[i].time);
        EXPECT_EQ(list->topLevelItem(i)->text(1), expected[i].type);
        EXPECT_EQ(list->topLevelItem(i)->text(2), expected[i].message);
    }
    EXPECT_FALSE(expected[0].time.isEmpty());

    // The type filter and the search narrow what is shown; Save As writes what is shown.
    auto* type = Find<QComboBox>(page, "CB_LogType");
    ASSERT_GT(type->count(), 1);
    type->setCurrentIndex(1);
    const QString chosen = type->currentText();
    const auto ofType =
        std::count_if(expected.begin(), expected.end(), [&](const HvLogLine& l) { return l.type == chosen; });
    EXPECT_EQ(list->topLevelItemCount(), ofType);
    Find<QLineEdit>(page, "Ed_LogSearch")->setText("no such text anywhere");
    ASSERT_TRUE(WaitUntil([&] { return list->topLevelItemCount() == 0; }));
    Find<QLineEdit>(page, "Ed_LogSearch")->clear();
    ASSERT_TRUE(WaitUntil([&] { return list->topLevelItemCount() == ofType; }));
    TempDir out;
    dialogs.QueueFileName(QString::fromStdString(out.File("log.txt")));
    Find<QPushButton>(page, "Btn_SaveAs")->click();
    const std::string saved = ReadFile(out.File("log.txt"));
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), ofType);
    EXPECT_NE(saved.find(('\t' + chosen + '\t').toStdString()), std::string::npos);

    // Clear empties the device's log and the table without fetching again.
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Find<QPushButton>(page, "Clear_Btn")->click();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kLog + "10.0|2|1"}));
}

// Closing is refused while a fetch runs; after "Get OK." the page closes.
TEST_F(LogFormTest, CloseIsRefusedWhileAFetchRuns) {
    OpenPage();
    ASSERT_TRUE(WaitUntil([&] { return page->Closable(); }));
    page->show();
    ASSERT_EQ(sim.Control("delay 300"), "ok");
    Find<QPushButton>(page, "GetBtn")->click();
    EXPECT_EQ(Status(), "Refresh...!");
    EXPECT_FALSE(Find<QPushButton>(page, "GetBtn")->isEnabled());
    Find<QPushButton>(page, "CloseBtn")->click();
    EXPECT_TRUE(page->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return page->Closable(); }));
    ASSERT_EQ(sim.Control("delay 0"), "ok");
    EXPECT_EQ(Status(), "Get OK.");
    EXPECT_TRUE(Find<QPushButton>(page, "GetBtn")->isEnabled());
    Find<QPushButton>(page, "CloseBtn")->click();
    EXPECT_FALSE(page->isVisible());
}

// Cancel ends a fetch: the device is told nothing more, the page keeps the rows it had and is
// idle again, without a message box.
TEST_F(LogFormTest, CancelEndsTheFetch) {
    OpenPage();
    ASSERT_TRUE(WaitUntil([&] { return page->Closable(); }));
    const int rows = list->topLevelItemCount();
    ASSERT_GT(rows, 0);
    auto* cancel = Find<QPushButton>(page, "Bt_CancelGet");
    EXPECT_FALSE(cancel->isVisibleTo(page));
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    ASSERT_EQ(sim.Control("delay 300"), "ok");
    Find<QPushButton>(page, "GetBtn")->click();
    EXPECT_TRUE(cancel->isVisibleTo(page));
    cancel->click();
    ASSERT_TRUE(WaitUntil([&] { return page->Closable(); }));
    ASSERT_EQ(sim.Control("delay 0"), "ok");
    EXPECT_EQ(Status(), "Transfer cancelled.");
    EXPECT_FALSE(cancel->isVisibleTo(page));
    EXPECT_TRUE(Find<QPushButton>(page, "GetBtn")->isEnabled());
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(list->topLevelItemCount(), rows);
    EXPECT_FALSE(QFile::exists(LogFile()));
    // The target was written; the upload command never went out.
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 3", kLog + "4.0|64|127.0.0.1",
                                                           kLog + "5.0|4|LogFile.RD", kLog + "6.0|2|0"}));
    ASSERT_TRUE(BindingsSettle());

    // The next fetch runs as usual.
    Find<QPushButton>(page, "GetBtn")->click();
    ASSERT_TRUE(WaitUntil([&] { return page->Closable(); }));
    EXPECT_EQ(Status(), "Get OK.");
    EXPECT_GT(list->topLevelItemCount(), 0);
}

// A file from an earlier fetch is never shown as the result of a fetch that failed.
TEST_F(LogFormTest, FailedFetchesShowNothingOld) {
    Main();
    QFile::remove(LogFile());
    WriteFile(LogFile().toStdString(), "01/01/2020 00:00:00|[OLD]left from before\n");
    ASSERT_EQ(sim.Control("error " + kLog + "6.0 5"), "ok");  // the upload command refused
    OpenPage();
    ASSERT_TRUE(WaitUntil([&] { return page->Closable(); }));
    EXPECT_TRUE(Status().startsWith("Set: ")) << Status().toStdString();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_FALSE(QFile::exists(LogFile()));
    EXPECT_EQ(dialogs.Boxes().size(), 1);

    // A silent device: the first write times out.
    ASSERT_EQ(sim.Control("clearfaults"), "ok");
    {
        const FastTimeouts fast;
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        Find<QPushButton>(page, "GetBtn")->click();
        ASSERT_TRUE(WaitUntil([&] { return page->Closable(); }));
        ASSERT_EQ(sim.Control("drop 0"), "ok");
    }
    EXPECT_TRUE(Status().contains("timed out")) << Status().toStdString();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(Find<QPushButton>(page, "GetBtn")->isEnabled());
}

// The page's TFTP server cannot listen (its port is taken): the reason is shown, the module
// keeps running and Clear still works.
TEST_F(LogFormTest, ServerThatCannotListenIsReportedAndClearStillWorks) {
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::Any, quint16(HvPageTftpServer::Port), QAbstractSocket::DontShareAddress));
    Main();
    WriteFile(LogFile().toStdString(), "01/01/2020 00:00:00|[OLD]left from before\n");
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    OpenPage();
    ASSERT_TRUE(page->Closable());
    EXPECT_TRUE(Status().startsWith("TFTP Service Init Error:")) << Status().toStdString();
    ASSERT_EQ(dialogs.Boxes().size(), 1);
    EXPECT_EQ(dialogs.Boxes()[0].text, Status());
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});  // the device was not asked
    Find<QPushButton>(page, "Clear_Btn")->click();
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kLog + "10.0|2|1"}));
}

}  // namespace
