#pragma once

#include <QString>

namespace kestrel {

// Area code of a Chinese telephone number, shown with an incoming call: "010" and "02x"
// areas have three digits, the other "0" areas four; mobile numbers ("01" but not "010"),
// numbers without a leading "0" and short local numbers have none.
QString GetAreaCode(const QString& number);

} // namespace kestrel
