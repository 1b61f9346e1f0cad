// Fallback focus target: keys typed while no field has the focus land here.
export function KeySink() {
    return (
        <input
            data-zemlo-key-sink=""
            aria-hidden="true"
            tabIndex={-1}
            autoComplete="off"
            className="absolute top-2 left-2 m-0 h-px w-px border-0 p-0 opacity-0"
        />
    );
}
