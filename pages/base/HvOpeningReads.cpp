// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvOpeningReads.h"

#include "HvMessages.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSnmpEngine.h"
#include "HvStatusBar.h"

#include <utility>

const QString HvOpeningReads::SilentText =
    QStringLiteral(" The device does not answer; the other settings were not read.");

bool HvOpeningReads::Get(HvSNMPRequest2Edits& request) {
    if (silent_) return false;
    static const int timedOut = TranslateStatus(HvSnmpEngine::StatusTimeout);
    HvSNMPRequest& r = request.Request;
    HvSNMPRequest::ErrorFunction page = r.OnError;
    // Wraps the page's handler, still called for every error, so that only a time-out marks the
    // device silent.
    r.OnError = [this, &page](const HvSNMPError& e) {
        if (e.Code == timedOut) silent_ = true;
        if (page) page(e);
    };
    // Puts the page's handler back when Get returns or throws, since the wrapper refers to the
    // local copy that ends here.
    struct Restore {
        HvSNMPRequest& request;
        HvSNMPRequest::ErrorFunction& handler;
        ~Restore() { request.OnError = std::move(handler); }
    } restore{r, page};
    return request.Get();
}

void HvOpeningReads::Report(HvStatusBar* bar) const {
    if (!silent_ || !bar) return;
    // After the failed read's own line, or alone where that read reports elsewhere.
    const QString line = bar->SimpleText();
    // A line starting "Get:" gets SilentText appended with its leading space; any other text is
    // replaced by SilentText without it.
    bar->SetSimpleText(line.startsWith(QLatin1String("Get:")) ? line + SilentText : SilentText.trimmed());
}
