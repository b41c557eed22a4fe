/// @file
/// A calendar date without time of day.
///
/// Date holds a year (all its digits), a month and a day as plain integers and
/// is copied by value. Its text form is "YYYY-MM-DD" (the year padded to at
/// least four digits); its binary form, through the Serializer, is the three
/// fields as signed 32-bit integers. The unset date has every field at -1 and
/// prints as the empty text. A date is valid when the year is 0 or more and the
/// month and day are 1 or more; only `parse` checks the upper bounds (12 and
/// 31), and nothing checks the length of a month.
///
/// Threads: a date is a value without a lock: one thread at a time changes
/// it, any number may read it while none does. Today's date is read from the
/// clock through a call that is safe on any thread.
#pragma once

#include <orvan/Export.h>

#include <cstdint>
#include <string>

namespace Orvan {
namespace Core {

class Serializer;

/// A year, a month and a day, as plain integers.
class ORVAN_API Date {
 public:
  /// Today's date in the local time zone.
  Date();

  /// Stores the three values unchecked.
  Date(std::int32_t year, std::int32_t month, std::int32_t day);

  /// Parses `text`; throws ExceptionCore "invalid date format" when `parse`
  /// rejects it. The empty text gives the unset date.
  explicit Date(const std::string& text);

  /// The date with every field at -1.
  static Date unset();

  /// Reads "year-month-day" from the start of `text`: before each number white
  /// space may come, then an optional sign and decimal digits; anything after
  /// the day is ignored. Answers true, storing the values, when the year is 0
  /// or more, the month 1 to 12 and the day 1 to 31; otherwise false with the
  /// date unchanged, as for a number outside the 32-bit range. The empty text
  /// stores the unset date and answers true.
  bool parse(const std::string& text);

  /// Year 0 or more, month and day 1 or more.
  bool isValid() const;

  /// "%04d-%02d-%02d" of the fields for a valid date; the empty text otherwise.
  std::string toString() const;

  /// Orders by year, then month, then day; invalid and unset dates compare by
  /// the same rule, so the unset date comes before every valid one.
  bool operator<(const Date& other) const;

  /// The year with all its digits; -1 in the unset date.
  std::int32_t year;
  /// The month, 1 to 12 in a parsed date; -1 in the unset date.
  std::int32_t month;
  /// The day of the month, 1 to 31 in a parsed date; -1 in the unset date.
  std::int32_t day;
};

/// Writes the year, the month and the day as three signed 32-bit integers.
ORVAN_API Serializer& operator<<(Serializer& serializer, const Date& date);

/// Reads the year, the month and the day in that order. On failure the fields
/// read before it keep their new values.
ORVAN_API Serializer& operator>>(Serializer& serializer, Date& date);

}  // namespace Core
}  // namespace Orvan
