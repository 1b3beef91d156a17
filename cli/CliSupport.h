#pragma once
// What every subcommand of orbvane-cli shares, one header per job: arguments and their
// faults, reading inputs, writing output, text for JSON, the progress line, and the shipped
// header folder.
#include "cli/CliInput.h"
#include "cli/CliOutput.h"
#include "cli/CliProgress.h"
#include "cli/CliShippedHeaders.h"
#include "cli/CliText.h"
#include "cli/CliUsage.h"
