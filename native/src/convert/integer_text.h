#pragma once
// The converter's names for the whole-number helpers it shares with the VCD reader.

#include "base/integer_text.h"

namespace qv::convert {

using base::kEmptyInteger;
using base::kIntegerTooLarge;
using base::kIntegerTooSmall;
using base::kInvalidDigit;
using base::multiply_u128;
using base::parse_signed;
using base::parse_u128;
using base::power_of_ten;
using base::u128;
using base::u128_text;

}  // namespace qv::convert
