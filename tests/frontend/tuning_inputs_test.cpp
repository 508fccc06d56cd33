// The tuning inputs against simulated front-end modules in virtual time.
#include "tuning_board.h"

#include <gtest/gtest.h>

namespace ondrel::testing {
namespace {

} // namespace
} // namespace ondrel::testing
