#pragma once

#include <QString>

// The update check: asks the maker's web service for the latest build's
// information record and tells the user about it with AppUpdateDialog.

// "00_" followed by the running system's value in upper-case hexadecimal.
QString windowsVersionCode();

// The build information text from one base address (no trailing "/"); empty
// on failure, after 7 seconds without an answer, or when no address is set.
QString fetchBuildInfo(const QString& base);

// How long fetchBuildInfo waits for a silent service before giving it up.
constexpr int defaultBuildInfoTimeoutMs = 7000;
// Tests shorten the wait; zero or less restores the default.
void setBuildInfoTimeoutMs(int milliseconds);

// From the update service, or from the fallback when that gives nothing.
QString fetchLatestBuildInfo();

// True when the service names a build newer than this one for this system.
// Sets latestBuildText() from the record.
bool isUpdateAvailable();

// The display text of the latest build named by the service (empty until a
// record with a build item has been read).
QString latestBuildText();

// Runs the modal notice: the newer build, or that this is the latest.
void showUpdateNotice(bool newer);

// Whether the build names an update service (or its fallback) to ask.
bool isUpdateServiceConfigured();
// Runs the modal notice that this build cannot check for updates.
void showUpdateCheckUnavailableNotice();

// The address the update page and the More Apps page are opened from: the
// update service where one is set, otherwise the pages' own default.
QString updatePagesBase();

bool isCheckUpdatesOnStart();
void setCheckUpdatesOnStart(bool on);

// The date ("yyyy-MM-dd") on which the check on start last showed a notice.
QString lastUpdateCheckDate();
void setLastUpdateCheckDate(const QString& date);
