import { MAIN_WINDOW_LABEL } from '../core/window';
import { FloatingBar } from './FloatingBar';
import { KeySink } from './KeySink';
import { useStartup } from './useStartup';

export function App() {
    useStartup();
    return (
        <div
            data-window={MAIN_WINDOW_LABEL}
            data-zemlo-shell=""
            tabIndex={-1}
            className="relative h-full w-full bg-transparent outline-none"
        >
            <KeySink />
            <div data-zemlo-bar="" className="absolute top-2 left-2 w-[450px]">
                <FloatingBar />
            </div>
        </div>
    );
}
