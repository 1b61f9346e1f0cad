import { useState } from 'react';
import { CopyButton, ErrorLine, SecondaryButton, StatusLine, TextField, ToolFrame, ToolRow, useCopyStatus } from '../kit';
import { harmonyOf } from './colorTools';
import { Swatch } from './Swatch';

export default function Harmony() {
    const [text, setText] = useState('#2E6BE6');
    const { status, copy } = useCopyStatus();
    const harmony = harmonyOf(text);
    const schemes = harmony.ok
        ? [
              { title: '基色 / 互补色', colours: [harmony.base, harmony.complement] },
              { title: '类似色 ±30°', colours: harmony.analogous },
              { title: '三角色', colours: harmony.triadic },
              { title: '四色', colours: harmony.tetradic },
              { title: '单色明暗阶梯', colours: harmony.shades },
          ]
        : [];
    return (
        <ToolFrame scroll>
            <TextField label="基色 HEX" placeholder="#2E6BE6" value={text} onChange={setText} mono />
            <ToolRow>
                <SecondaryButton onClick={() => setText('#FF0000')}>示例</SecondaryButton>
                <CopyButton text={harmony.ok ? harmony.all : ''} onCopy={copy} label="复制全部" />
            </ToolRow>
            <ErrorLine text={harmony.ok ? '' : harmony.error} />
            {schemes.map((scheme) => (
                <section key={scheme.title} aria-label={scheme.title} className="flex flex-col gap-1">
                    <h3 className="m-0 text-zemlo-t4 font-medium text-(--color-zemlo-memo-ink-muted)">{scheme.title}</h3>
                    <div className="grid grid-cols-5 gap-2">
                        {scheme.colours.map((hex, i) => (
                            <Swatch key={i} hex={hex} title={`复制 ${hex}`} onCopy={copy} />
                        ))}
                    </div>
                </section>
            ))}
            <StatusLine text={status} />
        </ToolFrame>
    );
}
