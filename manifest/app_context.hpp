// The built-in application manifest: every setting of the program, fixed at build time.
#pragma once

#include "runtime/app.hpp"
#include "runtime/assets.hpp"
#include "runtime/config.hpp"

// Builds the complete manifest record around the embedded assets. Reads no file and no environment; a value that
// does not parse aborts with the failing step and its error.
rt::Config build_app_context(rt::EmbeddedAssets assets);
