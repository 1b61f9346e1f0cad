import { useRef, useState } from 'react';
import { ChoiceChips, downloadBlob, ErrorLine, PrimaryButton, SecondaryButton, TextField, ToolFrame, ToolRow } from '../kit';
import { BARCODE_FORMATS, barcodePng, drawBarcode, type BarcodeFormat } from './barcode';

export default function Barcode() {
    const [value, setValue] = useState('ZEMLO-12345');
    const [format, setFormat] = useState<BarcodeFormat>('CODE128');
    const [drawn, setDrawn] = useState(false);
    const [error, setError] = useState('');
    const svg = useRef<SVGSVGElement>(null);

    const generate = async () => {
        if (!svg.current) return;
        const result = await drawBarcode(svg.current, value, format);
        setDrawn(result.ok);
        setError(result.ok ? '' : result.error);
    };
    const save = async () => {
        if (!svg.current) return;
        try {
            downloadBlob(await barcodePng(svg.current), 'barcode.png');
        } catch (reason) {
            setError(typeof reason === 'string' ? reason : '生成失败');
        }
    };

    return (
        <ToolFrame scroll>
            <TextField label="编码内容" value={value} onChange={setValue} mono />
            <ChoiceChips<BarcodeFormat> label="格式" options={BARCODE_FORMATS} value={format} onChange={setFormat} />
            <ToolRow>
                <PrimaryButton onClick={() => void generate()}>生成</PrimaryButton>
                <SecondaryButton disabled={!drawn} onClick={() => void save()}>
                    下载 PNG
                </SecondaryButton>
            </ToolRow>
            <ErrorLine text={error} />
            <div className={drawn ? 'max-w-full overflow-x-auto rounded-zemlo-md bg-white p-2' : 'hidden'}>
                <svg ref={svg} role="img" aria-label="条码" />
            </div>
        </ToolFrame>
    );
}
