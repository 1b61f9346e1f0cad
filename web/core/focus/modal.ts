// Open modal dialogs, page-wide: while one is open the key routing stays out of the way.
let openModals = 0;

/** Counts a dialog as open; the returned release counts it closed, once. */
export function registerOpenModal(): () => void {
    openModals += 1;
    let released = false;
    return () => {
        if (released) return;
        released = true;
        openModals = Math.max(0, openModals - 1);
    };
}

export function isModalOpen(): boolean {
    return openModals > 0;
}
