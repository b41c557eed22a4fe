#include <orvan/types/Date.h>

#include <orvan/diagnostics/Exception.h>
#include <orvan/template/Serializer.h>
#include <orvan/utils/Clock.h>

#include <cstdio>

namespace Orvan {
namespace Core {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

enum class Scan { Matched, NoNumber, OutOfRange };

/// Reads one integer as the C library's "%d" conversion matches it: white
/// space skipped, an optional sign, then one or more decimal digits. A value
/// outside the 32-bit range, where the C library's own result is undefined,
/// is reported as such. `cursor` moves past the number only when it matched.
Scan scanInteger(const char*& cursor, std::int32_t& value) {
  const char* c = cursor;
  while (isBlank(*c)) ++c;
  const bool negative = *c == '-';
  if (*c == '-' || *c == '+') ++c;
  if (*c < '0' || *c > '9') return Scan::NoNumber;
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t magnitude = 0;
  for (; *c >= '0' && *c <= '9'; ++c) {
    magnitude = magnitude * 10 + (*c - '0');
    if (magnitude > limit) return Scan::OutOfRange;
  }
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  cursor = c;
  return Scan::Matched;
}

/// Matches "%d-%d-%d" at the start of `text` as the C library's scanner
/// does: it stops at the first mismatch, and the fields not reached keep
/// their -1. Answers false when a number is out of range.
bool scanDate(const char* text, std::int32_t (&fields)[3]) {
  const char* cursor = text;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*cursor != '-') return true;
      ++cursor;
    }
    switch (scanInteger(cursor, fields[i])) {
      case Scan::Matched:
        break;
      case Scan::NoNumber:
        return true;
      case Scan::OutOfRange:
        return false;
    }
  }
  return true;
}

}  // namespace

Date::Date() {
  int y = 0, m = 0, d = 0;
  Portable::getLocalTime(y, m, d);
  year = y;
  month = m;
  day = d;
}

Date::Date(std::int32_t year_, std::int32_t month_, std::int32_t day_)
    : year(year_), month(month_), day(day_) {}

Date::Date(const std::string& text) : year(-1), month(-1), day(-1) {
  if (!parse(text)) ORVAN_THROW(ExceptionCore, "invalid date format", "Orvan::Core::Date::Date");
}

Date Date::unset() { return Date(-1, -1, -1); }

bool Date::parse(const std::string& text) {
  if (text.empty()) {
    *this = unset();
    return true;
  }
  std::int32_t fields[3] = {-1, -1, -1};
  if (!scanDate(text.c_str(), fields)) return false;
  if (fields[0] < 0 || fields[1] < 1 || fields[1] > 12 || fields[2] < 1 || fields[2] > 31)
    return false;
  year = fields[0];
  month = fields[1];
  day = fields[2];
  return true;
}

bool Date::isValid() const { return year >= 0 && month >= 1 && day >= 1; }

std::string Date::toString() const {
  if (!isValid()) return std::string();
  char text[48];
  const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(year),
                                   static_cast<int>(month), static_cast<int>(day));
  return std::string(text, static_cast<std::size_t>(length));
}

bool Date::operator<(const Date& other) const {
  if (year != other.year) return year < other.year;
  if (month != other.month) return month < other.month;
  return day < other.day;
}

Serializer& operator<<(Serializer& serializer, const Date& date) {
  return serializer << date.year << date.month << date.day;
}

Serializer& operator>>(Serializer& serializer, Date& date) {
  return serializer >> date.year >> date.month >> date.day;
}

}  // namespace Core
}  // namespace Orvan
