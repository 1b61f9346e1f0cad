import { useState } from 'react';
import { ChoiceChips, ClearButton, ErrorLine, PrimaryButton, ToolFrame, ToolRow, ToolTextArea } from '../kit';
import { makeQrDataUrl, type ErrorLevel } from './qrImage';
import { QrFigure } from './QrFigure';

const LEVELS = (['L', 'M', 'Q', 'H'] as const).map((value) => ({ value, label: value }));

export default function QrCode() {
    const [text, setText] = useState('');
    const [level, setLevel] = useState<ErrorLevel>('M');
    const [dataUrl, setDataUrl] = useState('');
    const [error, setError] = useState('');
    const generate = async () => {
        const result = await makeQrDataUrl(text, { errorCorrectionLevel: level, width: 280 });
        setDataUrl(result.ok ? result.dataUrl : '');
        setError(result.ok ? '' : result.error);
    };
    return (
        <ToolFrame scroll>
            <ToolTextArea label="链接或文本" value={text} onChange={setText} grow={false} />
            <ToolRow>
                <span className="text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">纠错</span>
                <ChoiceChips<ErrorLevel> label="纠错" options={LEVELS} value={level} onChange={setLevel} />
            </ToolRow>
            <ToolRow>
                <PrimaryButton onClick={() => void generate()}>生成</PrimaryButton>
                <ClearButton
                    onClear={() => {
                        setText('');
                        setDataUrl('');
                        setError('');
                    }}
                />
            </ToolRow>
            <ErrorLine text={error} />
            {dataUrl && <QrFigure dataUrl={dataUrl} size={280} name="二维码" fileName="qrcode.png" />}
        </ToolFrame>
    );
}
