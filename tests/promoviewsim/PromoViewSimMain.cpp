// PromoViewSim: the PromoView program with one difference, for tests only (never shipped):
// its start-up document may carry "TickMs" (10 to 1000), the period of the window's tick,
// so that the notice query of every 600th tick comes within seconds. Tests copy it under
// the name "PromoView.exe" where they start the notice program.
#include "promo/PromoApp.h"

#include "common/JsonRead.h"

namespace {

const int kShortestTickMs = 10;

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
};

}  // namespace

CPromoViewSimApp theApp;
