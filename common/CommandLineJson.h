#pragma once
// Start parameters carried inside a command line: "Json=" + the styled JSON text of
// one object with every double quote written as the two characters \@ + "JsonEnd".
// The writer is EncodeCommandLineJson (Util.h); this is the reader, shared by the
// driver and the notice program. The parsed object lives in one process-wide value.
#include <json/json.h>

#include <string>

// The process-wide command-line JSON value: null until a parse succeeds; holds what
// the last parse produced.
extern Json::Value g_CommandLineJson;

// Reads the process's own command line (GetCommandLineW) into g_CommandLineJson.
// False when a marker is missing (the value is left as it was) or the text does not
// parse (the value holds whatever the reader left in it).
bool ParseCommandLineJson();

// The same on a given command line and value: finds the first "Json=" and the first
// "JsonEnd" of the whole line, takes the text between them (none when "JsonEnd"
// comes first), turns every \@ into a double quote and the UTF-16 text into UTF-8,
// empties the value when it holds an array or an object, and parses (comments kept).
bool ParseCommandLineJsonText(const std::wstring& commandLine, Json::Value& value);
