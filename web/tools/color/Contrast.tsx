import { useState } from 'react';
import { TextField, ToolFrame } from '../kit';
import { contrastRatio, contrastText } from './colorTools';

export default function Contrast() {
    const [foreground, setForeground] = useState('#111111');
    const [background, setBackground] = useState('#FFFFFF');
    return (
        <ToolFrame scroll>
            <div className="grid grid-cols-2 gap-2">
                <TextField label="前景" value={foreground} onChange={setForeground} mono />
                <TextField label="背景" value={background} onChange={setBackground} mono />
            </div>
            <p
                aria-label="样例"
                className="m-0 rounded-zemlo-md px-4 py-6 text-center text-zemlo-t1"
                style={{ color: foreground, background }}
            >
                样例文字 Sample
            </p>
            <p role="status" className="m-0 font-medium">
                {contrastText(contrastRatio(foreground, background))}
            </p>
        </ToolFrame>
    );
}
