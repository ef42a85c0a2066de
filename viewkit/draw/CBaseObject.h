#pragma once

#include <cstdint>
#include <utility>

namespace VSTGUI {

// Reference-counted base of every toolkit object. A new object holds one reference, owned by
// its creator; remember adds one, forget drops one and deletes the object at zero.
class CBaseObject {
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;
    virtual ~CBaseObject() = default;

    void remember() { ++m_nReferences; }
    void forget()
    {
        if (--m_nReferences == 0)
            delete this;
    }
    int32_t getNbReference() const { return m_nReferences; }

private:
    int32_t m_nReferences = 1;
};

// Holds one reference. Constructing from a raw pointer takes a new reference (remember);
// adopt() takes over the creator's reference of a freshly made object instead.
template <class T>
class SharedPointer {
public:
    SharedPointer() = default;
    SharedPointer(T* p, bool bRemember = true) : m_p(p)
    {
        if (m_p && bRemember)
            m_p->remember();
    }
    SharedPointer(const SharedPointer& o) : m_p(o.m_p)
    {
        if (m_p)
            m_p->remember();
    }
    template <class U>
    SharedPointer(const SharedPointer<U>& o) : m_p(o.get())
    {
        if (m_p)
            m_p->remember();
    }
    SharedPointer(SharedPointer&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    ~SharedPointer()
    {
        if (m_p)
            m_p->forget();
    }

    SharedPointer& operator=(T* p)
    {
        if (p)
            p->remember();
        T* pOld = m_p;
        m_p = p;
        if (pOld)
            pOld->forget();
        return *this;
    }
    SharedPointer& operator=(const SharedPointer& o) { return *this = o.m_p; }
    SharedPointer& operator=(SharedPointer&& o) noexcept
    {
        if (this != &o) {
            T* pOld = m_p;
            m_p = o.m_p;
            o.m_p = nullptr;
            if (pOld)
                pOld->forget();
        }
        return *this;
    }

    // Takes over an existing reference (the creator's), without adding one.
    static SharedPointer adopt(T* p) { return SharedPointer(p, false); }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    operator T*() const { return m_p; }

    template <class U>
    U* cast() const
    {
        return dynamic_cast<U*>(m_p);
    }

private:
    T* m_p = nullptr;
};

// Makes an object and owns its first reference.
template <class T, class... Args>
SharedPointer<T> makeOwned(Args&&... args)
{
    return SharedPointer<T>::adopt(new T(std::forward<Args>(args)...));
}

}  // namespace VSTGUI
