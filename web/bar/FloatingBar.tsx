export function FloatingBar() {
    return (
        <div
            data-component="NAV-001"
            className="zemlo-bar flex h-12 w-full items-center gap-2.5 pr-4 pl-2"
        >
            <img
                src="/zemlo-mark-64.png"
                alt=""
                draggable={false}
                className="size-8 rounded-[10px] shadow-[0_1px_3px_#4f46e540]"
            />
            <span className="text-[17px] font-semibold tracking-[-0.01em] text-(--zemlo-bar-fg)">
                Zemlo
            </span>
        </div>
    );
}
