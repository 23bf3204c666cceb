// The analytics service: named events with string or double parameters.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

struct AnalyticsParameter {
    std::string name;
    // Holds the type picked by the constructor, so a reader must handle both.
    std::variant<std::string, double> value;

    AnalyticsParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    // The text is copied; v must not be null, as a std::string is built from it.
    AnalyticsParameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    // Integer variables also convert to double here.
    AnalyticsParameter(std::string n, double v) : name(std::move(n)), value(v) {}
};

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {}) = 0;
};
