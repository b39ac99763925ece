// BRoster: what it knows of running applications. This process is the only application it can see; Launch
// (RosterLaunch.cpp) starts other programs the freedesktop way.
#include <Roster.h>

#include <app/private/LocalApplications.h>

#include <Application.h>

#include <string.h>
#include <strings.h>

namespace {

const BRoster sRoster;

}

// The public pointer to the single roster object, which lives as long as the program.
const BRoster* be_roster = &sRoster;

// Starts with ids of -1 and an empty signature, so an unfilled info can't be mistaken for a real
// application.
app_info::app_info() : thread(-1), team(-1), port(-1), flags(0)
{
	signature[0] = '\0';
}

app_info::~app_info() {}

BRoster::BRoster() {}
BRoster::~BRoster() {}

namespace {

bool IsOurSignature(const char* signature)
{
	return signature != nullptr && be_app != nullptr && strcasecmp(signature, be_app->Signature()) == 0;
}

}

bool BRoster::IsRunning(const char* signature) const
{
	return IsOurSignature(signature) || find_local_application(signature, nullptr);
}

// Anything found running is in this process, so one team id serves for all; otherwise the result
// is the error code B_ERROR.
team_id BRoster::TeamFor(const char* signature) const
{
	return IsRunning(signature) ? current_team() : B_ERROR;
}

status_t BRoster::GetAppInfo(const char* signature, app_info* info) const
{
	if (signature == nullptr || info == nullptr)
		return B_BAD_VALUE;
	if (!IsOurSignature(signature))
		return B_ERROR;
	return be_app->GetAppInfo(info);
}

status_t BRoster::GetRunningAppInfo(team_id team, app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	// Before the application object exists, even our own team gives B_BAD_TEAM_ID.
	if (be_app == nullptr || team != current_team())
		return B_BAD_TEAM_ID;
	return be_app->GetAppInfo(info);
}

// Being the only application visible here, this one is reported as active whether or not it has
// the focus.
status_t BRoster::GetActiveAppInfo(app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	if (be_app == nullptr)
		return B_ERROR;
	return be_app->GetAppInfo(info);
}
