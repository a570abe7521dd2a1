#pragma once
// Pressure processing: every tablet's raw pressure is brought to the common range
// 0..8191 when a report is decoded; before output it goes through the pressure table of
// the foreground program (per application, with the shared "AllApp" default), may be
// forced to 0 ("DisablePenKey0"), and for sketchbook programs through a fixed
// logarithmic transform. Tables are built once per settings change (8193 curve
// evaluations each); the pen road does one lookup per point and allocates nothing.
#include "driver/road/PenRoad.h"

#include <map>
#include <string>
#include <vector>

// Raw report pressure -> 0..8191: kept as is for a maximum of 8191 or 0, else
// trunc(raw * 8191.0 / maxPressure); the result is clamped to 0..8191.
int RescalePressure(int raw, int maxPressure);

// Fills 8193 entries: entry i = trunc(EvalPressureCurve((0,0), P1, P2, (8192,8192), i))
// clamped to 0..8191; a null curve (device without a settings section) gives all 0.
void BuildPressureTable(const PressureCurvePoints* curve, std::vector<int>& table);

// The pressure tables of one tablet, keyed by application path (exact text, letter
// case included); "AllApp" is the shared default.
class PressureTables {
public:
    static const wchar_t* const kAllApp;

    // Rebuilds every table: without a settings section a single all-zero "AllApp"
    // table; otherwise one table per curve (the "AllApp" curve and one per listed path).
    void Build(bool hasSection, const std::vector<AppPressureCurve>& curves);
    void Clear() { tables_.clear(); }
    bool Empty() const { return tables_.empty(); }
    bool Has(const std::wstring& appPath) const { return tables_.count(appPath) != 0; }
    size_t Count() const { return tables_.size(); }
    void Swap(PressureTables& other) { tables_.swap(other.tables_); }

    // The value of the application's own table, else of the "AllApp" table, at
    // min(pressure, 8192) (negative pressure reads entry 0). Without any table the
    // pressure passes clamped to 0..8191.
    int Map(const std::wstring& appPath, int pressure) const;

private:
    std::map<std::wstring, std::vector<int>> tables_;
};

// True when the path contains "sketchbook" in any letter case.
bool IsSketchbookPath(const std::wstring& path);
// trunc(ln((p / 8192 + 0.0625) * 16) * 8192 / ln 17), i.e. 8192 log17(1 + p / 512):
// 0 stays 0, 512 gives 2004, 4096 gives 6353, 8191 stays 8191.
int SketchbookPressure(int pressure);

// The pressure the outputs send: 0 with "DisablePenKey0", else the table value, then
// the sketchbook transform for such a program.
int ProcessPressure(const PressureTables& tables, bool disablePenKey0, const std::wstring& appPath, int pressure);
