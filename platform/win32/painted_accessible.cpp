/*
 * Answers a screen reader's request for a painted window's client area with a COM object wrapped
 * round the system's standard one. answerAccessibleObject makes the standard object, gives it to a
 * PaintedAccessible and turns that into the message's result. The wrapper answers for the window
 * itself with its own name, description and role; questions about children, and the remaining
 * members, go on to the standard object. Lifetime follows the reference count: the wrapper holds
 * one reference to the standard object and gives it back when its own count reaches zero.
 */
#include "platform/win32/painted_accessible.h"

#include <oleacc.h>

namespace quillet::backend {

namespace {

/// The system's accessible object of a window's client area, with the name and description
/// the program gives. The interface is named by its declaration's identity: the import
/// library's IID_IAccessible links as a function's thunk with this MinGW-w64, which no object
/// answers to. Both texts are copied, since the object may outlive the window's message.
class PaintedAccessible final : public IAccessible {
public:
    // Takes over the caller's reference to `standard` without an AddRef, so the caller must not
    // release it afterwards.
    PaintedAccessible(IAccessible* standard, std::wstring name, std::wstring description)
        : standard_(standard), name_(std::move(name)), description_(std::move(description)) {}
    // A copy would share `standard_` without a reference of its own, and both destructors would
    // release it.
    PaintedAccessible(const PaintedAccessible&) = delete;
    PaintedAccessible& operator=(const PaintedAccessible&) = delete;

    // IUnknown API
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all
        // three identities.
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch) ||
            IsEqualIID(id, __uuidof(IAccessible))) {
            *object = static_cast<IAccessible*>(this);
            // The pointer handed out carries its own reference, which the asker releases.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        // Other interfaces are refused, not asked of `standard_`: a pointer from there would lead
        // to the standard object, past the texts held here. COM wants the out pointer null on
        // failure.
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        // Only the decrement's own result is used: once the count has dropped, another thread's
        // Release may delete the object, so no member may be read after this line.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch API
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return standard_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT at, LCID locale, ITypeInfo** info) override {
        return standard_->GetTypeInfo(at, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return standard_->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* wrong) override {
        return standard_->Invoke(member, id, locale, flags, parameters, result, exception, wrong);
    }

    // IAccessible API: the name and description of the window itself are the program's.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (isSelf(child)) return text(name_, name);
        return standard_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (isSelf(child)) return text(description_, description);
        return standard_->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return standard_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        return standard_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        // A null `role` falls through, leaving the standard object to answer it.
        if (isSelf(child) && role != nullptr) {
            // The caller's VARIANT may be uninitialised, so it is initialised, not cleared, which
            // could free garbage.
            VariantInit(role);
            role->vt = VT_I4;
            // Presents the window as a chart, where the standard object would report a plain
            // client area.
            role->lVal = ROLE_SYSTEM_CHART;
            return S_OK;
        }
        return standard_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return standard_->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override {
        return standard_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return standard_->accDoDefaultAction(child);
    }
    // Leaves `name_` alone: get_accName goes on giving the program's text for the window itself.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

private:
    // Private, so that the object can live only on the heap and end only through Release.
    ~PaintedAccessible() { standard_->Release(); }

    // `lVal` shares a union with other types, so `vt` is tested first. VT_I4 with 0 (CHILDID_SELF)
    // is the window itself; VT_I4 with 3, or a VARIANT of another type, goes to the standard
    // object.
    static bool isSelf(const VARIANT& child) {
        return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
    }
    // Allocates a new string for each call, which the caller frees. An empty text still gives an
    // allocated string of length 0, so null means that memory ran out.
    static HRESULT text(const std::wstring& from, BSTR* to) {
        if (to == nullptr) return E_POINTER;
        *to = SysAllocStringLen(from.data(), static_cast<UINT>(from.size()));
        return *to != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    IAccessible* standard_;
    std::wstring name_;
    std::wstring description_;
    // Starts at 1 for the creator, who must call Release once.
    LONG references_ = 1;
};

} // namespace

LRESULT answerAccessibleObject(HWND window, WPARAM wParam, LPARAM lParam, const std::wstring& name,
                               const std::wstring& description) {
    // The object identifier is 32 bits wide, but LPARAM may be 64. OBJID_CLIENT is -4, which can
    // arrive as 0x00000000FFFFFFFC or 0xFFFFFFFFFFFFFFFC; cut to LONG, both compare equal.
    // Requests for other parts of the window get the default answer.
    if (static_cast<LONG>(lParam) != static_cast<LONG>(OBJID_CLIENT))
        return DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    IAccessible* standard = nullptr;
    if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&standard))) ||
        standard == nullptr)
        return DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    auto* object = new PaintedAccessible(standard, name, description);
    // LresultFromObject takes what references it needs, so the creator's is dropped next; had it
    // failed, that Release destroys the wrapper and with it the standard object. An error code is
    // returned as it is.
    const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, object);
    object->Release();
    return result;
}

} // namespace quillet::backend
