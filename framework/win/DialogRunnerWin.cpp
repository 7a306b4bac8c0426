// The modal loop runs inside the module's own activation context when the module carries
// a manifest (resource 3), so that a manifest choosing version 6 of the common controls
// would apply to its dialogs; without one the process's default context stays.
#include "DialogRunnerWin.h"

#include "framework/PluginEntry.h"

namespace {

constexpr WORD kModuleManifestId = 3;

// The module's activation context, active for as long as this lives.
class ModuleActivationContext {
public:
    explicit ModuleActivationContext(HINSTANCE module)
    {
        if (module == nullptr ||
            FindResourceW(module, MAKEINTRESOURCEW(kModuleManifestId), MAKEINTRESOURCEW(24)) == nullptr)
            return;
        wchar_t path[MAX_PATH] = {};
        if (GetModuleFileNameW(module, path, MAX_PATH) == 0)
            return;
        ACTCTXW request{};
        request.cbSize = sizeof(request);
        request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = path;
        request.hModule = module;
        request.lpResourceName = MAKEINTRESOURCEW(kModuleManifestId);
        context_ = CreateActCtxW(&request);
        if (context_ != INVALID_HANDLE_VALUE && !ActivateActCtx(context_, &cookie_)) {
            ReleaseActCtx(context_);
            context_ = INVALID_HANDLE_VALUE;
        }
    }
    ~ModuleActivationContext()
    {
        if (context_ == INVALID_HANDLE_VALUE)
            return;
        // The dialog's last error outlives the clean-up.
        const DWORD error = GetLastError();
        DeactivateActCtx(0, cookie_);
        ReleaseActCtx(context_);
        SetLastError(error);
    }
    ModuleActivationContext(const ModuleActivationContext&) = delete;
    ModuleActivationContext& operator=(const ModuleActivationContext&) = delete;

private:
    HANDLE context_ = INVALID_HANDLE_VALUE;
    ULONG_PTR cookie_ = 0;
};

} // namespace

HINSTANCE ModuleInstance(void*) { return static_cast<HINSTANCE>(ModuleHandle()); }

INT_PTR RunModalDialog(HINSTANCE module, int templateId, HWND parent, DLGPROC procedure,
                       LPARAM initialParameter)
{
    const ModuleActivationContext context(module);
    return DialogBoxParamW(module, MAKEINTRESOURCEW(templateId), parent, procedure, initialParameter);
}
