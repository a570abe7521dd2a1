#include "driver/road/Pressure.h"

#include "common/PressureCurve.h"
#include "driver/road/PenMapping.h"

#include <algorithm>
#include <cmath>

namespace {

int ClampPressure(int p)
{
    return std::min(std::max(p, 0), kPressureMax);
}

const wchar_t kSketchbook[] = L"sketchbook";

wchar_t AsciiLower(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

}  // namespace

const wchar_t* const PressureTables::kAllApp = L"AllApp";

int RescalePressure(int raw, int maxPressure)
{
    if (maxPressure == kPressureMax || maxPressure == 0)
        return ClampPressure(raw);
    return ClampPressure(TruncToInt(static_cast<double>(raw) * 8191.0 / maxPressure));
}

void BuildPressureTable(const PressureCurvePoints* curve, std::vector<int>& table)
{
    table.assign(kPressureTableSize, 0);
    if (!curve)
        return;
    const POINT points[4] = {{0, 0}, {curve->ctr0x, curve->ctr0y}, {curve->ctr1x, curve->ctr1y}, {8192, 8192}};
    for (int i = 0; i < kPressureTableSize; ++i)
        table[static_cast<size_t>(i)] = ClampPressure(TruncToInt(EvalPressureCurve(points, 4, i)));
}

void PressureTables::Build(bool hasSection, const std::vector<AppPressureCurve>& curves)
{
    tables_.clear();
    if (!hasSection) {
        BuildPressureTable(nullptr, tables_[kAllApp]);
        return;
    }
    for (const AppPressureCurve& c : curves)
        BuildPressureTable(&c.curve, tables_[c.appPath]);
}

int PressureTables::Map(const std::wstring& appPath, int pressure) const
{
    auto it = tables_.find(appPath);
    if (it == tables_.end())
        it = tables_.find(kAllApp);
    if (it == tables_.end())
        return ClampPressure(pressure);
    const std::vector<int>& table = it->second;
    const size_t index = static_cast<size_t>(std::min(std::max(pressure, 0), kPressureTableSize - 1));
    return index < table.size() ? table[index] : 0;
}

bool IsSketchbookPath(const std::wstring& path)
{
    const size_t n = ARRAYSIZE(kSketchbook) - 1;
    if (path.size() < n)
        return false;
    for (size_t start = 0; start + n <= path.size(); ++start) {
        size_t i = 0;
        while (i < n && AsciiLower(path[start + i]) == kSketchbook[i])
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

int SketchbookPressure(int pressure)
{
    float a = static_cast<float>(pressure) / 8192.0f + 0.0625f;
    a *= 16.0f;
    if (!(a > 0.0f))
        return 0;
    const double result = std::log(static_cast<double>(a)) * 8192.0 / std::log(17.0);
    return ClampPressure(TruncToInt(result));
}

int ProcessPressure(const PressureTables& tables, bool disablePenKey0, const std::wstring& appPath, int pressure)
{
    int p = disablePenKey0 ? 0 : tables.Map(appPath, pressure);
    if (IsSketchbookPath(appPath))
        p = SketchbookPressure(p);
    return p;
}
