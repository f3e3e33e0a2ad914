// SPDX-License-Identifier: GPL-3.0-or-later
// Advanced \ Performance against the simulated device: what the band, the operating mode and
// the security in use let the user choose, the range checks, and exactly what each Save
// writes, also when the radio is off and when the device is silent or refuses.
#include "RadioPageTest.h"
#include "TFM_Performace.h"

#include <QLabel>

#include <algorithm>

using namespace tarvo::test;

namespace {

// The prefix of the radio's per-setting OIDs under the private MIB. Radio, R and the WritesTo
// checks append a setting number and ".1" to it, so setting "45" becomes kR + "45.1".
const std::string kR = "2.1.3.3.1.1.1.";
// The prefix of the security values the page reads to decide what it offers. The first test sets
// sub-entries "1.1", "2.1" and "5.1" from each case's auth, encryption and cipher, each with tag
// 2, the integer tag used throughout.
const std::string kSec = "2.1.3.3.2.1.1.";

// Each test sets the simulated device first and then opens the page. Box, Edit and Save look for
// children of `page`, so OpenPage has to run before any of them.
class PerformanceTest : public RadioPageTest {
protected:
    // Stores the opened page in `page` as well as returning it, so the finders and Save act on
    // this page until the next OpenPage.
    TFM_Performace* OpenPage() { return page = Open<TFM_Performace>(); }
    QComboBox* Box(const char* name) const { return Find<QComboBox>(page, name); }
    QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(page, name); }
    // Apply starts the page's SET requests. Waiting for the bindings to settle means Writes()
    // afterwards holds the whole log of this Save, not just part of it.
    void Save() const {
        Find<QPushButton>(page, "Bt_Apply_a")->click();
        EXPECT_TRUE(BindingsSettle());
    }
    // Returns the entries in display order. The tests compare whole lists, so an extra, missing or
    // reordered entry fails.
    static QStringList Items(const QComboBox* box) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    // Radio sets radio setting n on the device as "tag|value". R builds the same line prefixed by
    // kPrivate, as it appears in the SET log. For example, R("17", "2|100") gives kPrivate + kR +
    // "17.1|2|100".
    void Radio(const std::string& n, const std::string& tagValue) { DeviceHas(kR + n + ".1|" + tagValue); }
    static std::string R(const std::string& n, const std::string& tagValue) { return P(kR + n + ".1|" + tagValue); }
    // Whether any binding of the writes sets this OID.
    static bool WritesTo(const Lines& log, const std::string& oid) {
        // rfind(x, 0) == 0 is a starts-with test. Appending "|" keeps an OID such as "...17.1"
        // from matching "...17.10|...", because the character after the prefix must be the
        // separator.
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(oid + "|", 0) == 0; });
    }
    static bool Contains(const Lines& log, const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    // Null until the first OpenPage. The range test relies on this to know whether a page has to
    // be closed before it opens one for another band.
    TFM_Performace* page = nullptr;
};

// The complete multicast list for 2.4 GHz: the legacy rates, then the higher rates, then
// "Disable". kCutMulticast24 keeps only the first twelve, the legacy rates, plus "Disable".
const QStringList kFullMulticast24 = {"1",  "2",   "5.5", "11",   "6",  "9",  "12", "18",   "24", "36",     "48",
                                      "54", "6.5", "13",  "19.5", "26", "39", "52", "58.5", "65", "Disable"};
const QStringList kCutMulticast24 = {"1", "2", "5.5", "11", "6", "9", "12", "18", "24", "36", "48", "54", "Disable"};

TEST_F(PerformanceTest, TheSecurityInUseDecidesRatesShortGiAndModes) {
    // One security combination and what the page must offer for it. For example, "WPA2 with TKIP"
    // caps the best rate at 54, locks Short GI, drops "802.11n Only" and cuts the multicast list.
    // Open and WPA2/AES keep everything.
    struct Case {
        const char* what;
        int auth, encryption, cipher;
        const char* firstRate;
        bool shortGi;
        bool nOnly;
        QStringList multicast;
    } cases[] = {
        {"WPA2 with AES", 6, 0, 2, "Best(up to 300)", true, true, kFullMulticast24},
        {"WPA2 with TKIP", 6, 0, 3, "Best(up to 54)", false, false, kCutMulticast24},
        {"WEP", 1, 1, 2, "Best(up to 54)", false, false, kCutMulticast24},
        {"open", 1, 0, 2, "Best(up to 300)", true, true, kFullMulticast24},
        {"802.1x", 10, 0, 2, "Best(up to 54)", false, true, kCutMulticast24},
    };
    // Sets the multicast rate once for every case; each case expects CB_RateBand to show this
    // "11".
    Radio("45", "4|11");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three security values are written before each open so that the page reads them when
        // it opens. The page is closed at the end of the iteration, so the next case starts from a
        // fresh read.
        DeviceHas(kSec + "1.1|2|" + std::to_string(c.auth));
        DeviceHas(kSec + "2.1|2|" + std::to_string(c.encryption));
        DeviceHas(kSec + "5.1|2|" + std::to_string(c.cipher));
        OpenPage();
        EXPECT_EQ(page->windowTitle(), "Advanced \\ Performance");
        EXPECT_EQ(Status(page), "Get OK!");
        // On failure the message lists the texts of any boxes shown, to say why the read did not
        // end cleanly.
        EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
        EXPECT_EQ(Find<QLabel>(page, "Label_Ack")->text(), "Ack Time Out (2.4GHz, 64~200)");
        EXPECT_EQ(Find<QLabel>(page, "LB_RateBand")->text(), "Multicast Rate for 2.4G Band");
        EXPECT_FALSE(Box("CB_WMode1")->isHidden());
        // On the device's default band only the first mode box is visible; the 5 GHz case in the
        // silent-device test expects CB_WMode2 instead.
        EXPECT_TRUE(Box("CB_WMode2")->isHidden());
        EXPECT_EQ(Box("CB_WMode1")->currentText(), "Mixed 802.11n,802.11g and 802.11b");
        EXPECT_EQ(Items(Box("CB_WMode1")).contains("802.11n Only"), c.nOnly);
        EXPECT_EQ(Box("CB_DRate")->currentText(), c.firstRate);
        // The data rate box is locked in this mixed mode that includes 802.11n. The legacy-mode
        // test and the coupled-choice test show it unlocked for "Mixed 802.11g and 802.11b".
        EXPECT_FALSE(Box("CB_DRate")->isEnabled());
        EXPECT_EQ(Box("CB_ShortGI")->isEnabled(), c.shortGi);
        EXPECT_EQ(Items(Box("CB_RateBand")), c.multicast);
        EXPECT_EQ(Box("CB_RateBand")->currentText(), "11");
        Close(page);
    }
}

TEST_F(PerformanceTest, LegacyModeShowsTheDeviceRateAndSaveWritesTheChoice) {
    Radio("16", "2|3");  // Mixed 802.11g and 802.11b
    // The device's data rate value, the text the box shows for it, and what Save writes. "11.0"
    // shows as "11", and "Auto" maps to "Best(up to 54)". "7" matches no entry, so the box shows
    // nothing and Save leaves the rate out.
    struct Case {
        const char* device;
        const char* shown;
        const char* written;  // nullptr: the data rate is not written
    } cases[] = {
        {"5.5", "5.5", "5.5"},
        {"11.0", "11", "11"},
        {"Auto", "Best(up to 54)", "Best(up to 54)"},
        {"7", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Radio("11", std::string("4|") + c.device);
        OpenPage();
        EXPECT_TRUE(Box("CB_DRate")->isEnabled());
        EXPECT_EQ(Box("CB_DRate")->currentText(), c.shown);
        EXPECT_EQ(Box("CB_ShortGI")->currentText(), "Disable");
        EXPECT_FALSE(Box("CB_ShortGI")->isEnabled());
        EXPECT_EQ(Items(Box("CB_RateBand")), kCutMulticast24);  // legacy rates only
        // Clearing the log just before Save keeps the values set while preparing the case out of
        // the comparison.
        ClearWrites();
        Save();
        EXPECT_EQ(Status(page), "Save OK!");
        Lines main = {R("17", "2|100"), R("18", "2|1"), R("21", "2|1"), R("25", "2|1"),
                      R("32", "2|0"),   R("33", "2|0"), R("23", "2|1")};
        if (c.written) main.push_back(R("11", std::string("4|") + c.written));
        main.insert(main.end(), {P("3.2.1.1.1.1|2|0"), P("3.2.1.1.3.1|2|0"), R("31", "2|64"), R("45", "4|Disable")});
        // Three PDUs are expected: the wireless mode alone, then the main PDU, then the multicast
        // rate again on its own.
        EXPECT_EQ(Writes(), Expect({{R("16", "2|3")}, main, {R("45", "4|Disable")}}));
        Close(page);
    }
    // The user's choice of the best rate is written as it reads.
    Radio("11", "4|5.5");
    // The page is reopened with the device at 5.5, so the best rate written below can only come
    // from the user's choice.
    OpenPage();
    Choose(Box("CB_DRate"), "Best(up to 54)");
    ClearWrites();
    Save();
    EXPECT_TRUE(Contains(Writes(), R("11", "4|Best(up to 54)")));
    // The control channel's "get" answers "ok" followed by the held line and its access, which
    // shows the device stored the exact text "Best(up to 54)".
    EXPECT_EQ(sim.Control("get " + P(kR + "11.1")), "ok " + R("11", "4|Best(up to 54)|rw"));
}

TEST_F(PerformanceTest, TheOperatingModeDecidesWhatIsOfferedCheckedAndWritten) {
    // The controls each operating mode (1 to 4) enables. Mode 4, the client, disables everything
    // in the table; mode 3 keeps only the wireless mode box and the beacon and DTIM edits.
    struct Case {
        int mode;
        bool igmpAndRate, groupingAndLimit, modeBox, beacon;
    } cases[] = {
        {1, true, true, true, true},
        {2, true, false, true, true},
        {3, false, false, true, true},
        {4, false, false, false, false},
    };
    Radio("45", "4|11");
    // The connection limit is turned on so that Grouping and Ed_ULimit stay enabled in the modes
    // that allow them; in the coupled-choice test, Ed_ULimit follows Grouping.
    DeviceHas("3.2.1.1.1.1|2|1");  // connection limit on
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Radio("28", "2|" + std::to_string(c.mode));
        OpenPage();
        EXPECT_EQ(Box("CB_IGMPSnooping")->isEnabled(), c.igmpAndRate);
        EXPECT_EQ(Box("CB_RateBand")->isEnabled(), c.igmpAndRate);
        EXPECT_EQ(Box("CB_Grouping")->isEnabled(), c.groupingAndLimit);
        EXPECT_EQ(Edit("Ed_ULimit")->isEnabled(), c.groupingAndLimit);
        EXPECT_EQ(Box("CB_WMode1")->isEnabled(), c.modeBox);
        EXPECT_EQ(Edit("Ed_BeInta")->isEnabled(), c.beacon);
        EXPECT_EQ(Edit("Ed_DTIMa")->isEnabled(), c.beacon);
        if (c.mode == 4) {
            // A client follows its channel width for Short GI; its own limits are neither
            // checked nor written.
            EXPECT_EQ(Box("CB_ShortGI")->currentText(), "Enable");
            EXPECT_FALSE(Box("CB_ShortGI")->isEnabled());
            // Alone, an empty beacon interval and a user limit of 99 (above 64) would fail the
            // checks. Save succeeding without a box shows that the client skips both checks.
            Edit("Ed_BeInta")->setText("");
            Edit("Ed_ULimit")->setText("99");
        }
        ClearWrites();
        Save();
        EXPECT_EQ(Status(page), "Save OK!");
        EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
        const Lines log = Writes();
        EXPECT_EQ(WritesTo(log, P("3.2.1.1.1.1")), c.groupingAndLimit);
        EXPECT_EQ(WritesTo(log, P("3.2.1.1.2.1")), c.groupingAndLimit);
        // Beacon-related and mode settings are written exactly when the beacon edit is enabled, in
        // modes 1 to 3. The message names the setting that failed.
        for (const char* n : {"17", "18", "11", "33", "16"})
            EXPECT_EQ(WritesTo(log, P(kR + n + ".1")), c.beacon) << n;
        // The ack timeout (31) is written in every mode, and setting 30 in none.
        EXPECT_TRUE(WritesTo(log, P(kR + "31.1")));
        EXPECT_FALSE(WritesTo(log, P(kR + "30.1")));
        Close(page);
    }
}

TEST_F(PerformanceTest, RangeChecksRunInOrderBeforeAnyWrite) {
    // Band 0 is the 2.4 GHz band (ack 64~200) and band 1 the 5 GHz band (ack 50~200), as the
    // Label_Ack texts show. A null text marks a value the checks accept.
    struct Case {
        int band;
        const char* edit;
        const char* value;
        const char* text;  // nullptr: accepted
    } cases[] = {
        {0, "Ed_BeInta", "", "Please input a number between 25 and 500."},
        {0, "Ed_BeInta", "24", "Please input a number between 25 and 500."},
        {0, "Ed_BeInta", "501", "Please input a number between 25 and 500."},
        {0, "Ed_DTIMa", "0", "Please input a number between 1 and 15."},
        {0, "Ed_DTIMa", "16", "Please input a number between 1 and 15."},
        {0, "Ed_ULimit", "65", "The range of 'User Limit' is from 0 to 64."},  // checked while disabled
        {0, "Ed_AckTimeOut", "63", "The Ack TimeOut value range is 64~200."},
        {0, "Ed_AckTimeOut", "", "The Ack TimeOut value range is 64~200."},
        {0, "Ed_AckTimeOut", "64", nullptr},
        {1, "Ed_AckTimeOut", "49", "The Ack TimeOut value range is 50~200."},
        {1, "Ed_AckTimeOut", "", "The Ack TimeOut value range is 50~200."},
        {1, "Ed_AckTimeOut", "201", "The Ack TimeOut value range is 50~200."},
        {1, "Ed_AckTimeOut", "50", nullptr},
    };
    // The band of the open page. A new page is opened only when the band changes, so the cases are
    // grouped by band and cases on one band share a page.
    int opened = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.value + " band " + std::to_string(c.band));
        if (opened != c.band) {
            if (page) Close(page);
            Radio("34", "2|" + std::to_string(c.band));
            OpenPage();
            opened = c.band;
        }
        // On this device Ed_ULimit is disabled, yet its case with 65 is still refused: the check
        // runs whether or not the edit is enabled.
        EXPECT_FALSE(Edit("Ed_ULimit")->isEnabled());
        // All four edits are first set to accepted values, so only the case's edit can fail. The
        // box shown therefore comes from that edit's check and no earlier one.
        Edit("Ed_BeInta")->setText("100");
        Edit("Ed_DTIMa")->setText("3");
        Edit("Ed_ULimit")->setText("64");
        Edit("Ed_AckTimeOut")->setText("120");
        Edit(c.edit)->setText(c.value);
        dialogs.Clear();
        ClearWrites();
        Save();
        if (c.text) {
            EXPECT_EQ(Boxes(), (std::vector<std::pair<QString, QString>>{{"Error", c.text}}));
            // A refused value is cleared from its edit. Focus is checked only when the edit is
            // enabled, because a disabled widget cannot take focus.
            EXPECT_EQ(Edit(c.edit)->text(), "");
            if (Edit(c.edit)->isEnabled()) {
                EXPECT_EQ(page->focusWidget(), Edit(c.edit));
            }
            EXPECT_EQ(Writes(), Lines{});
        } else {
            EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
            EXPECT_TRUE(Contains(Writes(), R("31", std::string("2|") + c.value)));
            EXPECT_EQ(Status(page), "Save OK!");
        }
    }
    // The last accepted case wrote 50 on the 5 GHz band, and the device reports it together with
    // its own range of 50-200.
    EXPECT_EQ(sim.Control("get " + P(kR + "31.1")), "ok " + R("31", "2|50|rw|50-200"));
}

TEST_F(PerformanceTest, RadioOffWritesOnlyTheSwitchAndBeaconThenReadsAgain) {
    OpenPage();
    // The radio is switched off and two edits are changed. DTIM 99 would fail the 1~15 check if
    // the radio were on.
    Choose(Box("CB_Radio"), "Off");
    Edit("Ed_BeInta")->setText("30");
    Edit("Ed_DTIMa")->setText("99");  // not checked, not written
    ClearWrites();
    Save();
    // With the radio off there is a single PDU: the beacon interval and the radio switch (setting
    // 23 = 0). DTIM is neither checked nor written.
    EXPECT_EQ(Writes(), Expect({{R("17", "2|30"), R("23", "2|0")}}));
    EXPECT_EQ(Status(page), "Save OK!");
    // After the Save the page reads the device again, so the refused DTIM is replaced by the
    // device's value.
    EXPECT_EQ(Edit("Ed_DTIMa")->text(), "1");  // read again
    EXPECT_EQ(Box("CB_Radio")->currentText(), "Off");
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
}

TEST_F(PerformanceTest, CoupledChoicesFollowTheUser) {
    OpenPage();
    // Choosing a multicast rate turns IGMP snooping off, and turning snooping on sets the rate to
    // "Disable": the two exclude each other.
    Choose(Box("CB_RateBand"), "11");
    EXPECT_EQ(Box("CB_IGMPSnooping")->currentText(), "Disable");
    Choose(Box("CB_IGMPSnooping"), "Enable");
    EXPECT_EQ(Box("CB_RateBand")->currentText(), "Disable");
    Choose(Box("CB_Grouping"), "Enable");
    EXPECT_TRUE(Edit("Ed_ULimit")->isEnabled());
    Choose(Box("CB_Grouping"), "Disable");
    EXPECT_FALSE(Edit("Ed_ULimit")->isEnabled());
    // Going to a legacy mode unlocks the data rate at "Best(up to 54)" and cuts the multicast
    // list. "802.11n Only" locks it at "Best(up to 300)" and unlocks Short GI.
    Choose(Box("CB_WMode1"), "Mixed 802.11g and 802.11b");
    EXPECT_TRUE(Box("CB_DRate")->isEnabled());
    EXPECT_EQ(Box("CB_DRate")->currentText(), "Best(up to 54)");
    EXPECT_EQ(Items(Box("CB_RateBand")), kCutMulticast24);
    Choose(Box("CB_WMode1"), "802.11n Only");
    EXPECT_FALSE(Box("CB_DRate")->isEnabled());
    EXPECT_EQ(Box("CB_DRate")->currentText(), "Best(up to 300)");
    EXPECT_TRUE(Box("CB_ShortGI")->isEnabled());
    // Opening the page and making choices send no SET; only Save writes.
    EXPECT_EQ(Writes(), Lines{});
}

TEST_F(PerformanceTest, SilentOrRefusingDeviceIsReportedNotCoveredUp) {
    Radio("34", "2|1");  // 5 GHz: the multicast request writes both rates
    OpenPage();
    EXPECT_EQ(Find<QLabel>(page, "Label_Ack")->text(), "Ack Time Out (5GHz, 50~200)");
    EXPECT_FALSE(Box("CB_WMode2")->isHidden());
    EXPECT_EQ(Box("CB_WMode2")->currentText(), "Mixed 802.11n and 802.11a");
    // 50 passes the 5 GHz ack check but would be refused on 2.4 GHz, so each Save below reaches
    // the device.
    Edit("Ed_AckTimeOut")->setText("50");
    struct Case {
        const char* what;
        std::string oid;
    } cases[] = {
        {"main write refused", P(kR + "17.1")},
        {"multicast write refused", P(kR + "45.1")},
        {"wireless mode refused", P(kR + "16.1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes the device refuse any SET of this OID with error 10. Each case clears the fault
        // afterwards, so only one write fails at a time.
        ASSERT_EQ(sim.Control("error " + c.oid + " 10 set"), "ok");
        dialogs.Clear();
        Save();
        EXPECT_EQ(Status(page), "Set Error!");
        EXPECT_FALSE(dialogs.Boxes().isEmpty());
        ASSERT_EQ(sim.Control("clearfaults"), "ok");
    }
    dialogs.Clear();
    {
        // FastTimeouts shortens the timeouts for this scope. "drop 1" leaves requests unanswered,
        // and "drop 0" is sent before the scope ends so that the following refresh gets answers.
        const FastTimeouts fast;
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        Find<QPushButton>(page, "Bt_Refresh_a")->click();
        ASSERT_TRUE(BindingsSettle());
        ASSERT_EQ(sim.Control("drop 0"), "ok");
    }
    EXPECT_TRUE(Status(page).contains("timed out")) << Status(page).toStdString();
    // Many values are read, yet only one box is shown, because the refresh stops at the first read
    // that gets no answer.
    EXPECT_EQ(dialogs.Boxes().size(), 1);  // the first silent read ends the refresh
    // After a failed read Apply stays disabled, so values that were only partly read cannot be
    // saved; a successful refresh enables it again.
    EXPECT_FALSE(Find<QPushButton>(page, "Bt_Apply_a")->isEnabled());
    Find<QPushButton>(page, "Bt_Refresh_a")->click();
    ASSERT_TRUE(BindingsSettle());
    EXPECT_EQ(Status(page), "Get OK!");
    EXPECT_TRUE(Find<QPushButton>(page, "Bt_Apply_a")->isEnabled());
}

}  // namespace
