// PromoViewSim: the PromoView program with two differences, for tests only (never shipped):
// its start-up document may carry "TickMs" (10 to 1000), the period of the window's tick,
// so that the notice query of every 600th tick comes within seconds, and "QueryDeadlineMs"
// (100 up to the program's own thirty seconds), the overall time of one notice query.
// Tests copy it under the name "PromoView.exe" where they start the notice program.
#include "promo/PromoApp.h"

#include "common/JsonRead.h"

namespace {

const int kShortestTickMs = 10;
const int kShortestQueryDeadlineMs = 100;

class CPromoViewSimApp : public CDarvoServerApp {
protected:
    UINT TickPeriodMs(const Json::Value& startupDocument) const override
    {
        const UINT standard = CDarvoServerApp::TickPeriodMs(startupDocument);
        const std::optional<int> tick = JsonToInt(JsonMember(startupDocument, "TickMs"));
        if (!tick || *tick < kShortestTickMs || *tick > static_cast<int>(standard))
            return standard;
        return static_cast<UINT>(*tick);
    }
    DWORD QueryDeadlineMs(const Json::Value& startupDocument) const override
    {
        const DWORD standard = CDarvoServerApp::QueryDeadlineMs(startupDocument);
        const std::optional<int> deadline = JsonToInt(JsonMember(startupDocument, "QueryDeadlineMs"));
        if (!deadline || *deadline < kShortestQueryDeadlineMs || static_cast<DWORD>(*deadline) > standard)
            return standard;
        return static_cast<DWORD>(*deadline);
    }
};

}  // namespace

CPromoViewSimApp theApp;
