// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckedRequest.h"

#include "HvSnmpCommand.h"

#include <algorithm>

// Each syntax accepts the wire types an agent may send for it: gauge and uinteger take Gauge32 or
// UInteger32, nsapaddr also takes IpAddress, opaque also takes OCTET STRING, null takes any type,
// and every syntax without its own case takes only OCTET STRING.
bool CheckedRequest::Fits(std::uint32_t syntax, HvVbType type) {
    using namespace HvSyntax;
    switch (syntax) {
    case boolean:
    case integer:
        return type == HvVbType::Integer;
    case counter:
        return type == HvVbType::Counter32;
    case guage:
    case uinteger:
        return type == HvVbType::Gauge32 || type == HvVbType::UInteger32;
    case timeticks:
        return type == HvVbType::TimeTicks;
    case counter64:
        return type == HvVbType::Counter64;
    case objectid:
        return type == HvVbType::ObjectId;
    case ipaddress:
        return type == HvVbType::IpAddress;
    case nsapaddr:
        return type == HvVbType::NsapAddress || type == HvVbType::IpAddress;
    case opaque:
        return type == HvVbType::Opaque || type == HvVbType::OctetString;
    case null:
        return true;
    default:  // octetstr, bitstr, displaystr, macaddress, double, datetime, bcdatetime
        return type == HvVbType::OctetString;
    }
}

// Gives SMI spellings for the findings' texts; any type without a case, a plain NULL among them,
// reads "NULL".
std::string CheckedRequest::TypeName(HvVbType type) {
    switch (type) {
    case HvVbType::Integer:
        return "INTEGER";
    case HvVbType::OctetString:
        return "OCTET STRING";
    case HvVbType::ObjectId:
        return "OBJECT IDENTIFIER";
    case HvVbType::IpAddress:
        return "IpAddress";
    case HvVbType::Counter32:
        return "Counter32";
    case HvVbType::Gauge32:
        return "Gauge32";
    case HvVbType::TimeTicks:
        return "TimeTicks";
    case HvVbType::Opaque:
        return "Opaque";
    case HvVbType::NsapAddress:
        return "NsapAddress";
    case HvVbType::Counter64:
        return "Counter64";
    case HvVbType::UInteger32:
        return "UInteger32";
    case HvVbType::NoSuchObject:
        return "noSuchObject";
    case HvVbType::NoSuchInstance:
        return "noSuchInstance";
    case HvVbType::EndOfMibView:
        return "endOfMibView";
    default:
        return "NULL";
    }
}

// Lets the base class store the value first, then overwrites the stored text of an exception and
// records at most one finding for each item index.
void CheckedRequest::StoreValue(int index, const HvVb& vb) {
    HvSNMPRequest::StoreValue(index, vb);
    HvSNMPVar& item = VarList.Item(index);
    const bool missing = vb.IsException();
    // The framework shows an absent string as an empty text; "(NULL)" tells it from an empty one.
    if (missing) item.Value = "(NULL)";
    // Returns when a real value fits its syntax, or when this index already has a finding. The
    // index check in noted_ is what keeps a walk, which calls this for the same index on every
    // row, from reporting one column once per row.
    if ((!missing && Fits(item.Syntax, vb.Type)) || std::count(noted_.begin(), noted_.end(), index)) return;
    noted_.push_back(index);
    // The binding's own OID names the instance that was answered; the item's OID is used only when
    // the binding carries none.
    const std::string oid = vb.Oid.empty() ? item.Oid : vb.Oid;
    if (missing) {
        // The exception is told apart by type; any exception that is neither noSuchObject nor
        // noSuchInstance gets the end-of-view text.
        Missing.push_back({oid, vb.Type == HvVbType::NoSuchObject     ? "no such object on the agent"
                                : vb.Type == HvVbType::NoSuchInstance ? "no such instance on the agent"
                                                                      : "beyond the end of the agent's MIB view"});
    } else {
        // For example, an item of syntax counter answered with a Gauge32 gives "the agent sent
        // Gauge32, not " followed by the framework's name for that syntax.
        OtherType.push_back(
            {oid, "the agent sent " + TypeName(vb.Type) + ", not " + HvSnmpCommand::SyntaxName(item.Syntax)});
    }
}
