// The argument reader under its older plugin-local name; new code includes "runtime/args.hpp".
#pragma once

#include "runtime/args.hpp"

namespace rt::plugins {

using rt::Args;
using rt::invalid_args;
using rt::missing_key;

}  // namespace rt::plugins
