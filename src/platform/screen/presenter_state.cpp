/*
 * Keeps one shared PresenterState, made on first use and reset in place.
 */
#include "platform/screen/presenter_state.h"

namespace imglook {

PresenterState& Presenter() {
    static PresenterState state;
    return state;
}

void ResetPresenter() {
    Presenter() = PresenterState{};
}

}  // namespace imglook
