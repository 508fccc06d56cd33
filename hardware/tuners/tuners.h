#pragma once
// The tuner and LNA drivers of the front-end modules, for the callers that use several of them.
#include "hardware/tuners/stb6100.h"
#include "hardware/tuners/stv6110.h"
#include "hardware/tuners/stv6111.h"
#include "hardware/tuners/stv6120.h"
#include "hardware/tuners/stvvglna.h"
#include "hardware/tuners/tuner_bus.h"
#include "hardware/tuners/tuner_probe.h"
#include "hardware/tuners/tuner_tables.h"
