#pragma once
// The main object as the processors built on the node see it (the unit managers, their input
// strips, the mix manager and its mix strips): they reach the "System" processor through it to
// read the surface's Option/Alt key, and know nothing else of the main object. Main thread only.

class ExProcessorSystem;

class IEuConMainLink {
public:
    // Null while the main object has no System processor (before start-up, after teardown).
    virtual ExProcessorSystem* SystemProcessor() const = 0;

protected:
    ~IEuConMainLink() = default;
};
