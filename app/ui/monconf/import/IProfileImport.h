#pragma once
// What the import dialog reaches of the profile: the current profile and the profile manager's
// import copy of another file. The profile editor's core host provides it.
#include <string>

#include "app/profile/model/CProfileFile.h"
#include "shared/VlProfile.h"
#include "shared/VlResult.h"

class IProfileImport {
public:
    // Null once the profile manager is gone.
    virtual IVlProfMan* GetProfMan() = 0;
    // Reads another profile file into the profile manager's import copy: 0 on success. The
    // report says what was wrong with the file.
    virtual tVlResult LoadImportProfile(const std::string& path, SProfileLoadReport* pReport) = 0;
    // The import copy; null without a profile manager.
    virtual const SProfileImport* GetImportCopy() = 0;

protected:
    ~IProfileImport() = default;
};
