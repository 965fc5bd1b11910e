// Views whose typing is not stored as it is typed (the item editor, a
// draft order) guard leaving them: each guard answers true when the user
// may go elsewhere (nothing typed, or the user gave it up). This module
// imports nothing, so a view can add its guard while the modules load.

const guards = [];

export function addLeaveGuard(guard) {
  guards.push(guard);
}

export function mayLeaveGuarded() {
  return guards.every((guard) => guard());
}
