#pragma once
// Status \ Device Information: a read-only summary of the access point, read once when the
// page opens.
#include "HvPage.h"

#include <memory>
#include <vector>

class HvSNMPRequest2Edits;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class TFM_DevInfo : public HvPage {
    Q_OBJECT
public:
    explicit TFM_DevInfo(QWidget* parent = nullptr);
    ~TFM_DevInfo() override;

    // One line describing the first network's security, from the hidden choice lists'
    // texts and positions and the WEP key's length.
    static QString SecurityDescription(const QString& authentication, int encryptionIndex, const QString& cipher,
                                       int keyEntryIndex, qsizetype keyLength);

    QLineEdit* Ed_Firmware;
    QLineEdit* Ed_Mac;
    QLabel* LAB_Primary;
    QLabel* Lab_Seccondary1;
    QLabel* Lab_Seccondary2;
    QLabel* Lab_Seccondary7;
    QLineEdit* Ed_IPaddr;
    QLineEdit* Ed_SubMask;
    QLineEdit* Ed_Gate;
    QGroupBox* WirelessGroup;
    QLineEdit* Ed_SSID;
    QLineEdit* Ed_Channel;
    QLineEdit* Ed_DRate;
    QLineEdit* Ed_Sec;
    QLineEdit* Ed_Array;
    QLineEdit* Ed_Role;
    QLineEdit* Ed_Location;
    QComboBox* CB_Authentication;
    QComboBox* CB_Encryption;
    QComboBox* CB_CipherType;
    QComboBox* CB_WepKeyEntryMethod;
    QComboBox* CB_Band;
    QComboBox* Cbox_Role;
    QLineEdit* ED_Key;

private:
    void FormCreate();
    HvSNMPRequest2Edits& AddRequest(const HvSNMPVarDef* defs, std::uint8_t itemType, bool synchronous);

    std::vector<std::unique_ptr<HvSNMPRequest2Edits>> requests_;
};
