import { useState } from 'react';
import {
    CopyButton,
    downloadText,
    ErrorLine,
    PrimaryButton,
    SecondaryButton,
    StatusLine,
    TextField,
    ToolFrame,
    ToolRow,
    useCopyStatus,
} from '../kit';
import { buildVcard, EMPTY_VCARD, type VcardInput } from './payloads';
import { makeQrDataUrl } from './qrImage';
import { QrFigure, WarningLine } from './QrFigure';

const FIELDS: { key: keyof VcardInput; label: string }[] = [
    { key: 'name', label: '姓名 *' },
    { key: 'org', label: '公司' },
    { key: 'title', label: '职位' },
    { key: 'phone', label: '手机' },
    { key: 'email', label: '邮箱' },
    { key: 'url', label: '网站' },
    { key: 'address', label: '地址' },
];

export default function QrVcard() {
    const [input, setInput] = useState(EMPTY_VCARD);
    const [card, setCard] = useState('');
    const [warning, setWarning] = useState('');
    const [dataUrl, setDataUrl] = useState('');
    const [error, setError] = useState('');
    const { status, copy } = useCopyStatus();

    const generate = async () => {
        const result = buildVcard(input);
        if (!result.ok) {
            setCard('');
            setWarning('');
            setDataUrl('');
            setError(result.error);
            return;
        }
        setCard(result.card);
        setWarning(result.warning);
        const image = await makeQrDataUrl(result.card, { errorCorrectionLevel: 'M', width: 256 });
        setDataUrl(image.ok ? image.dataUrl : '');
        setError(image.ok ? '' : image.error);
    };

    return (
        <ToolFrame scroll>
            <div className="grid grid-cols-2 gap-2">
                {FIELDS.map((field) => (
                    <TextField
                        key={field.key}
                        label={field.label}
                        value={input[field.key]}
                        onChange={(value) => setInput((current) => ({ ...current, [field.key]: value }))}
                    />
                ))}
            </div>
            <ToolRow>
                <PrimaryButton onClick={() => void generate()}>生成</PrimaryButton>
                <CopyButton text={card} onCopy={copy} label="复制 vCard" />
                <SecondaryButton
                    disabled={card === ''}
                    onClick={() => downloadText(card, 'contact.vcf', 'text/vcard;charset=utf-8')}
                >
                    下载 .vcf
                </SecondaryButton>
            </ToolRow>
            <ErrorLine text={error} />
            <WarningLine text={warning} />
            {card && (
                <pre aria-label="vCard" className="zemlo-field m-0 font-zemlo-mono text-zemlo-t4 whitespace-pre-wrap break-all">
                    {card}
                </pre>
            )}
            {dataUrl && <QrFigure dataUrl={dataUrl} size={256} name="名片二维码" fileName="vcard-qr.png" />}
            <StatusLine text={status} />
        </ToolFrame>
    );
}
