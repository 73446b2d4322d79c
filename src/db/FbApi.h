#pragma once

#include <firebird/Interface.h>

#include <QString>

#include "db/DbError.h"

namespace db::fb {

//! The process-wide entry points of the client library, loaded on first use.
Firebird::IMaster* master();
Firebird::IUtil* util();

//! The engine's message for a failed call.
QString message(const Firebird::FbException& e);
//! What kind of failure the engine's error codes describe.
DbError::Kind kind(const Firebird::FbException& e);

//! Runs \a call with a throwing status and turns the engine's failure into a DbError naming \a step.
template <typename F>
auto run(const QString& step, F&& call)
{
    struct StatusOwner
    {
        Firebird::IStatus* status;
        ~StatusOwner() { status->dispose(); }
    } owner{master()->getStatus()};
    Firebird::ThrowStatusWrapper status(owner.status);
    try {
        return call(&status);
    } catch (const Firebird::FbException& e) {
        throw DbError(step, message(e), kind(e));
    }
}

//! Releases a reference-counted interface when it goes out of scope.
template <typename T>
struct Released
{
    T* ptr = nullptr;
    ~Released()
    {
        if (ptr)
            ptr->release();
    }
    T* operator->() const { return ptr; }
};

//! Disposes a disposable interface (parameter-block builders) when it goes out of scope.
template <typename T>
struct Disposed
{
    T* ptr = nullptr;
    ~Disposed()
    {
        if (ptr)
            ptr->dispose();
    }
    T* operator->() const { return ptr; }
};

} // namespace db::fb
