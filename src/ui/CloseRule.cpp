#include "ui/CloseRule.h"

#include "ui/Dialogs.h"
#include "ui/Guard.h"

namespace ui {

bool mayClose(Dialogs& dialogs, bool modified, const QString& question, const std::function<bool()>& save,
              const std::function<void()>& discard)
{
    if (!modified) {
        if (discard)
            discard();
        return true;
    }
    switch (dialogs.ask(question, true)) {
    case Dialogs::Answer::Yes: {
        bool saved = false;
        guard(dialogs, [&] { saved = save(); });
        return saved;
    }
    case Dialogs::Answer::No:
        if (discard)
            discard();
        return true;
    case Dialogs::Answer::Cancel:
        return false;
    }
    return false;
}

} // namespace ui
