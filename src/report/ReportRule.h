#pragma once

#include <optional>

#include <QString>

namespace report {

//! A print-time rule of an object or band: when the condition (a RuleExpression text) holds on the page
//! being printed, the effects given replace the current values. Rules run in order, each starting from
//! what the previous ones left.
struct ReportRule
{
    QString when;
    std::optional<bool> visible;
    std::optional<double> left;
    std::optional<double> top;
    std::optional<double> width;
    std::optional<double> height;

    friend bool operator==(const ReportRule&, const ReportRule&) = default;
};

} // namespace report
