import { useState } from 'react';
import { StatusLine, TextField, ToolFrame, useCopyStatus } from '../kit';
import { paletteSwatches } from './colorTools';
import { Swatch } from './Swatch';

export default function Palette() {
    const [text, setText] = useState('#3366FF');
    const { status, copy } = useCopyStatus();
    return (
        <ToolFrame scroll>
            <TextField label="基础色" value={text} onChange={setText} mono />
            <div className="grid grid-cols-5 gap-2">
                {paletteSwatches(text).map((hex, i) => (
                    <Swatch key={i} hex={hex} title={`复制 ${hex}`} onCopy={copy} />
                ))}
            </div>
            <StatusLine text={status} />
        </ToolFrame>
    );
}
