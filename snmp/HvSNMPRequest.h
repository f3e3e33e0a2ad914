// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One reusable request over one variable list: synchronous get, get-next walk step and
// set, their asynchronous variants, and the value conversions as overridable operations.
// Settings are copied from the program-wide records at construction only.
#include "HvSNMPError.h"
#include "HvSNMPVarList.h"
#include "HvSnmpTarget.h"
#include "HvVb.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct HvSnmpReply;

class HvSNMPRequest {
public:
    enum class Stage { AfterRead, BeforeWrite };
    using ErrorFunction = std::function<void(const HvSNMPError&)>;
    // Completion of an asynchronous exchange: (data, error record, the request's list).
    using DoneCallback = std::function<void(void* data, const HvSNMPError& error, HvSNMPVarList& list)>;

    static constexpr int DestroyWaitMs = 6000;

    HvSNMPRequest();
    virtual ~HvSNMPRequest();
    HvSNMPRequest(const HvSNMPRequest&) = delete;
    HvSNMPRequest& operator=(const HvSNMPRequest&) = delete;

    // One get (first) or the next walk step. `ok` is cleared when an error was reported.
    // True only for table lists when a row was read.
    bool GetRow(std::uint8_t& ok, bool first);
    // One set of the list; `columns` selects items by number ("1,3"; empty: all) and
    // `valueSource` gives their new texts by position in the selection. The list is
    // restored afterwards.
    bool SetVars(std::uint8_t& ok, bool readBack, const std::string& columns = {},
                 const std::vector<std::string>* valueSource = nullptr);

    void GetAsync(DoneCallback callback, void* data, bool first);
    void SetAsync(DoneCallback callback, void* data, bool readValues, const std::string& columns = {},
                  const std::vector<std::string>* valueSource = nullptr);

    // Overridable operations, in slot order.
    virtual std::string ExpandExpression(const std::string& formula, char marker, bool quote);
    virtual std::string DecodeIndex(int index, const std::string& rest);
    virtual std::string EncodeIndex(int index);
    virtual void StoreValue(int index, const HvVb& vb);
    virtual void LoadValue(int index, HvVb& vb);
    virtual void ComputeDerived(int index, Stage stage);
    virtual bool EvaluateCondition(const std::string& condition);
    virtual bool IsEndOfColumn(const std::string& requested, const std::string& previous, const std::string& returned);

    void SetIndexFromSuffix(const std::string& instance);
    std::string BuildIndex();
    // What a read that failed leaves in a scalar or one-row list: every readable item holds
    // the value of an empty binding ("(NULL)", or empty for texts), as after GetRow.
    void StoreFailedRead();

    // Every request's time-out is multiplied by this when sent. Tests lower it so that
    // failure paths run fast; the program never changes it.
    static inline double TimeoutScale = 1.0;

    ErrorFunction OnError;
    std::uint8_t UseGetNext = 0;
    std::uint32_t Timeout;  // per try, hundredths of a second
    std::int32_t Retries = 1;
    std::string Address;
    std::uint16_t Port;
    std::string ContextEngineID;
    std::string ContextName;
    std::uint8_t Version;
    std::string ReadCommunity;
    std::string WriteCommunity;
    std::int32_t SecurityModel;
    std::int32_t SecurityLevel;
    std::string SecurityName;
    std::string AuthPassword;
    std::string PrivPassword;
    std::int32_t AuthProtocol;
    std::int32_t PrivProtocol;
    HvSNMPVarList VarList;
    std::string RowFilter;
    // A walk that has delivered this many rows stops with -532 instead of reading more, so
    // an agent that makes up an endless table cannot keep it going for ever.
    std::uint32_t MaxRows = DefaultMaxRows;
    static constexpr std::uint32_t DefaultMaxRows = 10000;
    // The page whose synchronous calls wait on this request: what the wait names to the user.
    QPointer<QObject> WaitOwner;
    std::uint8_t Alive = 1;
    std::int32_t Outstanding = 0;
    std::uint64_t ErrorCount = 0;

private:
    // NotIncreasing and TooManyRows stop the walk with an error; walkError_ holds it.
    enum class Step { Row, End, V1End, V1Error, NotIncreasing, TooManyRows };
    struct Pdu {
        std::vector<HvVb> vbs;
        std::vector<int> items;  // list item of each binding
    };

    HvSnmpTarget MakeTarget(bool write) const;
    Pdu BuildPdu(int kind);
    Pdu PrepareSet(const std::string& columns, const std::vector<std::string>* valueSource, HvSnmpTarget& target);
    void ApplySelection(const std::string& columns, const std::vector<std::string>* valueSource);
    void Report(int code, const std::string& message, int errorIndex = 0);
    std::string Base(int index) const;
    void StoreScalars(const Pdu& sent, const std::vector<HvVb>& vbs);
    Step WalkStep(const Pdu& sent, const std::vector<HvVb>& vbs, int code);
    void DeriveAll(Stage stage);
    // A synchronous exchange through the program's waiter (see HvSnmpWait.h), or blocking
    // without one. False when nobody is left to take the reply.
    bool SendAndWait(const HvSnmpTarget& target, HvPduKind kind, const std::vector<HvVb>& vbs, HvSnmpReply& reply);
    void Send(DoneCallback callback, void* data, bool readValues, HvPduKind kind, const HvSnmpTarget& target, Pdu pdu);
    void OnReply(const DoneCallback& callback, void* data, bool readValues, HvPduKind kind, const HvSnmpTarget& target,
                 const Pdu& sent, const struct HvSnmpReply& reply);

    std::uint32_t rows_ = 0;  // rows delivered since the walk's first step
    int walkErrorCode_ = 0;
    std::string walkError_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);  // watched by pending completions
    int inCallback_ = 0;
    // A synchronous exchange waits: a second one on this list (from a timer or an answer
    // that arrives meanwhile) is not sent.
    bool waiting_ = false;
};
