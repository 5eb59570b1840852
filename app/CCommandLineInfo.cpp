/*
 * Turns the program's arguments into one shell command with its file, printer or PDF name. A
 * single pass sorts them into options and log files and stops at the first error; rules about the
 * whole line, such as the number of files, are checked after it. An error gets the usage line
 * appended and leaves the file name empty.
 */
#include "app/CCommandLineInfo.h"

namespace {

constexpr const char* kUsage =
    "usage: tavrinox [LOGFILE | -p LOGFILE | --pt PRINTER LOGFILE | --print-to-pdf PDFFILE LOGFILE]";

}  // namespace

CCommandLineInfo CCommandLineInfo::Parse(const std::vector<std::string>& arguments) {
    CCommandLineInfo info;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < arguments.size() && info.m_strError.empty(); ++i) {
        const std::string& argument = arguments[i];
        // An empty argument or a lone "-" counts as a file name.
        if (argument.size() < 2 || argument[0] != '-') {
            files.push_back(argument);
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        // The option's value: after "=", or the next argument.
        const auto value = [&](std::string& into) {
            // The first "=" divides, so --pt=a=b gives the value "a=b".
            if (equals != std::string::npos) {
                into = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // Advancing i keeps the main loop from taking the value for a log file.
                into = arguments[++i];
            }
            if (into.empty()) info.m_strError = name + " needs a value";
        };
        if ((name == "-p" || name == "--print") && equals == std::string::npos) {
            info.m_nShellCommand = FilePrint;
        } else if (name == "--pt" || name == "--print-to") {
            info.m_nShellCommand = FilePrintTo;
            value(info.m_strPrinterName);
        } else if (name == "--print-to-pdf") {
            info.m_nShellCommand = FilePrintTo;
            value(info.m_strPdfFile);
        } else {
            info.m_strError = "unknown option " + argument;
        }
    }
    if (info.m_strError.empty() && files.size() > 1) info.m_strError = "more than one log file";
    if (info.m_strError.empty() && files.empty() && info.m_nShellCommand != FileNew)
        info.m_strError = "printing needs a log file";
    if (!info.m_strError.empty()) {
        info.m_strError += "\n";
        info.m_strError += kUsage;
        return info;
    }
    if (!files.empty()) {
        info.m_strFileName = files.front();
        // A print command set by an option stays as it is.
        if (info.m_nShellCommand == FileNew) info.m_nShellCommand = FileOpen;
    }
    return info;
}
