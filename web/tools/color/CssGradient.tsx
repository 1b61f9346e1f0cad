import { useState } from 'react';
import { CopyButton, NumberField, StatusLine, TextField, ToolFrame, useCopyStatus } from '../kit';
import { gradientCss } from './colorTools';

export default function CssGradient() {
    const [first, setFirst] = useState('#3366FF');
    const [second, setSecond] = useState('#F5C16C');
    const [angle, setAngle] = useState(90);
    const { status, copy } = useCopyStatus();
    const gradient = gradientCss(first, second, angle);
    return (
        <ToolFrame scroll>
            <div className="grid grid-cols-3 gap-2">
                <TextField label="颜色 1" value={first} onChange={setFirst} mono />
                <TextField label="颜色 2" value={second} onChange={setSecond} mono />
                <NumberField label="角度" value={angle} onChange={setAngle} />
            </div>
            <div aria-label="渐变预览" role="img" className="h-24 rounded-zemlo-md" style={{ background: gradient }} />
            <code className="zemlo-field font-zemlo-mono break-all">{gradient}</code>
            <div>
                <CopyButton text={`background: ${gradient};`} onCopy={copy} label="复制 CSS" />
            </div>
            <StatusLine text={status} />
        </ToolFrame>
    );
}
