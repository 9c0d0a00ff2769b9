#pragma once

namespace app {
struct BidData;
}

#include <string>
#include <vector>

// The bidctl commands. Each takes the words after its name and returns the exit status:
// 0 success, 1 a reported failure (the message on standard error), 2 a usage error.
int CmdSample(const std::vector<std::string>& args);
int CmdDump(const std::vector<std::string>& args);
int CmdInfo(const std::vector<std::string>& args);
int CmdCheck(const std::vector<std::string>& args);
int CmdCalc(const std::vector<std::string>& args);
int CmdPrice(const std::vector<std::string>& args);
int CmdAdjust(const std::vector<std::string>& args);
int CmdVerify(const std::vector<std::string>& args);
// Need the Excel library (built with Qt Core).
int CmdExport(const std::vector<std::string>& args);
int CmdImport(const std::vector<std::string>& args);
// Needs the Qt layers (built with BID_GUI).
int CmdReport(const std::vector<std::string>& args);
// Needs Qt SQL (the price library).
int CmdLibrary(const std::vector<std::string>& args);

// Usage text of the whole program.
extern const char* const kUsage;

// A message of the system as a terminal shows it: its CR line breaks (alone or after a LF) as one
// new line each.
std::string TerminalText(const std::string& text);

// Writes "bidctl: " + text to standard error and returns 1.
int Fail(const std::string& text);
// Runs what the program does at start-up up to the statement panel on `dir`: 0 when the project
// is ready, else the exit status (the reason is on standard error).
int PrepareForCommand(app::BidData& data, const std::string& dir);

// Writes the usage text to standard error and returns 2.
int UsageError(const std::string& text);
