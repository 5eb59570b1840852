#pragma once
#include <string>
#include <vector>

// The monitor's command line, the framework's shell commands in this platform's form:
//   tavrinox                                   a new document
//   tavrinox LOGFILE                           opens the log
//   tavrinox -p LOGFILE, --print LOGFILE       prints its first frame on the default printer
//   tavrinox --pt PRINTER LOGFILE              ... on the named printer (also --print-to)
//   tavrinox --print-to-pdf PDFFILE LOGFILE    ... into a PDF file
// A printing command ends the program when the page is printed. Options also take their
// value after "=", as in --pt=PRINTER.
struct CCommandLineInfo {
    enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo };

    ShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;
    std::string m_strPrinterName;  // FilePrintTo: the printer, when no PDF file is named
    std::string m_strPdfFile;      // FilePrintTo: the PDF file printed into
    std::string m_strError;        // why the command line cannot be processed; empty when it can

    // The command line without the program's name.
    static CCommandLineInfo Parse(const std::vector<std::string>& arguments);
};
