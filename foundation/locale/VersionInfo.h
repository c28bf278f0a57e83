#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace harlock {

// The program's version block, made from the build's project version.

// The first translation entry: language in the low, code page in the high half.
std::optional<uint32_t> GetVersionTranslation();
// Language then code page as eight hexadecimal digits ("040904E4").
QString GetVersionTranslationText();
// A string of the version block ("FileVersion", "ProductVersion", "ProductName",
// "FileDescription", "CompanyName", "InternalName", "OriginalFilename", "LegalCopyright");
// empty for other names.
QString GetVersionString(const QString& name);
QString GetAppFileVersion();
void GetAppVersionNumbers(uint16_t& major, uint16_t& minor, uint16_t& release, uint16_t& build);
uint16_t GetAppBuildNumber();
// "major.minor.release".
QString GetAppVersionText();

// Always true: the systems the program runs on draw with styles.
bool IsWindowsXPOrLater();
// Whether windows are drawn with a visual theme (the appearance options pick scheme 0
// then, else scheme 3). The GUI layer installs the query that asks Qt's style; without
// one the answer is whether a GUI application runs.
bool IsVisualThemeActive();
void SetVisualThemeQuery(std::function<bool()> query);

} // namespace harlock
