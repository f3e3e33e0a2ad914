// SPDX-License-Identifier: GPL-3.0-or-later
// The pages' variable tables and the simulator's model are written independently from the
// same description of the device: every variable a page reads or writes must exist in the
// model with a matching type, and every variable a page writes must be writable there.
#include "HvSNMPVarDef.h"
#include "ModulePages.h"
#include "SimModelFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace HvSyntax;
using namespace HvAccess;

namespace {

std::set<SimType> TypesFor(std::uint32_t syntax) {
    switch (syntax) {
    case integer:
    case boolean:
        return {SimType::Integer};
    case octetstr:
    case displaystr:
    case macaddress:
    case bitstr:
    case datetime:
        return {SimType::OctetString};
    case opaque:
        return {SimType::Opaque};
    case objectid:
        return {SimType::ObjectId};
    case ipaddress:
        return {SimType::IpAddress};
    case counter:
        return {SimType::Counter32};
    case guage:
    case uinteger:
        return {SimType::Gauge32};
    case timeticks:
        return {SimType::TimeTicks};
    case counter64:
        return {SimType::Counter64};
    default:
        return {};
    }
}

bool StartsWith(const SimOid& oid, const SimOid& prefix) {
    return oid.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), oid.begin());
}

struct Check {
    std::string page;
    const HvSNMPVarDef* table;
};

TEST(CrossCheck, EveryPageVariableExistsInTheModelWithItsTypeAndAccess) {
    SimVariables model;
    std::string error;
    ASSERT_TRUE(
        SimModelFile::Parse(tarvo::test::ReadFile(tarvo::test::SourceDir() + "/sim/tarvo-model.txt"), model, error))
        << error;
    std::vector<Check> checks;
    for (const HvPageInfo& page : ModulePages())
        for (const HvSNMPVarDef* table : page.varTables())
            checks.push_back({page.handler.toStdString(), table});
    for (const HvSNMPVarDef* table : SharedVarTables())
        checks.push_back({"shared", table});
    ASSERT_FALSE(checks.empty());

    int checked = 0;
    for (const Check& c : checks) {
        for (const HvSNMPVarDef* def = c.table; def->Oid; ++def) {
            // A key column is read from the instance: the device answers none of its own.
            if (!*def->Oid || def->Access == notaccess) continue;
            SCOPED_TRACE(c.page + ": " + def->Name + " " + def->Oid);
            SimOid oid;
            ASSERT_TRUE(SimModelFile::ParseOid(def->Oid, oid));
            // A scalar (".0"), one row's instance (the OID itself) or a column (its cells).
            std::vector<const SimVariable*> found;
            SimOid scalar = oid;
            scalar.push_back(0);
            if (auto it = model.find(scalar); it != model.end()) found.push_back(&it->second);
            if (auto it = model.find(oid); it != model.end()) found.push_back(&it->second);
            for (auto it = model.upper_bound(oid); it != model.end() && StartsWith(it->first, oid); ++it)
                found.push_back(&it->second);
            // A row the device adds at run time (rules, entries) is a cell of a column the
            // model holds with other rows.
            if (found.empty() && oid.size() > 1) {
                const SimOid column(oid.begin(), oid.end() - 1);
                for (auto it = model.upper_bound(column); it != model.end() && StartsWith(it->first, column); ++it)
                    if (it->first.size() == oid.size()) found.push_back(&it->second);
            }
            ASSERT_FALSE(found.empty()) << "not in the model";
            const std::set<SimType> types = TypesFor(def->Syntax);
            const bool writes = (def->Access & writeonly) != 0;
            for (const SimVariable* v : found) {
                EXPECT_TRUE(types.count(v->value.type)) << "model type " << int(v->value.type);
                if (writes) EXPECT_TRUE(v->writable) << "read-only in the model";
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
