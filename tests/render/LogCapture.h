#pragma once
// The render tests' log capture is the shared one.
#include "support/LogCapture.h"

using LogCapture = testsupport::LogCapture;
