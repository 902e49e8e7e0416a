// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program says about itself: its name and version, its licence, its
// desktop identity, and where its User Guide lies.
#include <QString>

// The reverse-DNS id of the desktop entry, the metainfo and the icon.
QString AppId();
// "4.5".
QString AppVersion();
// "Ledgerbox 4.5".
QString VersionLine();
// The licence, as --version and the About box state it.
QString LicenceText();

// Sets the application and organisation names (the settings store's names
// do not depend on them; the window class does).
void SetApplicationNames();

// The installed User Guide: user-guide.html in the documentation folder,
// found from the program's own folder (bin/../share/doc/ledgerbox). A build
// places a copy at the same place relative to its programs.
QString UserGuidePath();
// The page of the Website button and the About box: the address set for the
// build, or else the User Guide as a file: URL.
QString WebsiteAddress();
